#pragma once
// Drawing the cell screen on an ECMA-48 terminal by differences: the frame
// last sent is kept, and the next frame sends only the cells that changed,
// with cursor moves only where the next changed cell is not adjacent and SGR
// only where the attribute changes. No I/O here: the bytes go to the caller.

#include <cstdint>
#include <string>

#include "platform/cell_screen.h"
#include "platform/screen_view.h"

namespace kolv {

// What the terminal shows of the cell screen. A terminal smaller than the
// screen shows a view of it: centred on the work window where its inside
// fits, else one that follows the cursor (each of rows and columns alike).
struct TerminalFrame {
  int Rows;            // the part of the terminal the screen is drawn into
  int Columns;
  int TerminalRows;    // the whole terminal
  int FixedTop;        // the view's first row where it stays put, else -1
  int FixedLeft;       // the same for its first column
  int Top;             // the screen cell at the view's top-left corner
  int Left;
  bool Painted;        // false: nothing is known, the next frame sends every cell
  CellScreen Shown;    // the cells, cursor position and visibility as last sent
  std::uint8_t Attr;   // the rendition of the last SGR sent (Rendition)
  bool Monochrome;     // sent without colour; set by the owner, StartFrame keeps it
  bool CursorPlaced;   // the terminal's cursor stands at Shown's cursor position
};

// Forgets what the terminal shows, for a terminal of `rows` by `columns`: the
// screen is drawn into its top-left 25 by 80 cells, or into all of it when it
// is smaller. The next frame paints every cell.
void StartFrame(TerminalFrame& frame, int rows, int columns);

// Appends to `out` the bytes that bring the terminal from `frame` to `screen`,
// and records `screen` as shown. Nothing is appended when nothing changed.
// On a terminal smaller than the screen the view is that of screen_view.h:
// centred on the work window where its inside fits, else following the
// cursor. A view that moves is painted whole.
void BuildFrame(TerminalFrame& frame, const CellScreen& screen, std::string& out);

// Appends the move of the terminal's cursor to column 1 of screen row `row`,
// for what comes after the program: where that row is not on the terminal,
// to a new line below the view's last row (the terminal scrolls).
void AppendCursorToRow(TerminalFrame& frame, int row, std::string& out);

// The SGR sequence for a DOS attribute (background * 16 + foreground).
void AppendSgr(std::uint8_t attr, std::string& out);

// What a cell of DOS attribute `attr` is sent as: in colour, the attribute
// itself; without colour (NO_COLOR), bold for a yellow foreground (0Eh: the
// frames, the titles, the banner) and plain for every other, so that those
// stand apart from the text.
std::uint8_t Rendition(std::uint8_t attr, bool monochrome);

// The SGR sequence for a rendition: colours as AppendSgr, or without colour
// the reset alone or with bold.
void AppendRenditionSgr(std::uint8_t rendition, bool monochrome, std::string& out);

}  // namespace kolv
