#pragma once
// Drawing the cell screen on an ECMA-48 terminal by differences: the frame
// last sent is kept, and the next frame sends only the cells that changed,
// with cursor moves only where the next changed cell is not adjacent and SGR
// only where the attribute changes. No I/O here: the bytes go to the caller.

#include <cstdint>
#include <string>

#include "platform/cell_screen.h"

namespace kolv {

// What the terminal shows of the cell screen.
struct TerminalFrame {
  int Rows;            // the part of the terminal the screen is drawn into
  int Columns;
  bool Painted;        // false: nothing is known, the next frame sends every cell
  CellScreen Shown;    // the cells, cursor position and visibility as last sent
  std::uint8_t Attr;   // the attribute of the last SGR sent
  bool CursorPlaced;   // the terminal's cursor stands at Shown's cursor position
};

// Forgets what the terminal shows, for a terminal of `rows` by `columns`: only
// its top-left 25 by 80 cells are drawn. The next frame paints every cell.
void StartFrame(TerminalFrame& frame, int rows, int columns);

// Appends to `out` the bytes that bring the terminal from `frame` to `screen`,
// and records `screen` as shown. Nothing is appended when nothing changed.
void BuildFrame(TerminalFrame& frame, const CellScreen& screen, std::string& out);

// The SGR sequence for a DOS attribute (background * 16 + foreground).
void AppendSgr(std::uint8_t attr, std::string& out);

}  // namespace kolv
