#include "platform/window.h"

#include <cstring>

#include "base/text.h"
#include "platform/backends.h"
#include "platform/cell_screen.h"
#include "platform/platform.h"
#include "platform/storage.h"
#include "platform/termination.h"

namespace kolv {

// One open window. Screen positions are 0-based; the output position counts
// from 1 inside the frame.
struct WindowRecord {
  WindowDef Def;
  int Left, Top, Right, Bottom;        // the whole window, frame included
  int InsideLeft, InsideTop;           // screen position of inside cell (1,1)
  int Width, Height;                   // of the inside
  bool Framed;
  std::uint8_t TextAttr, FrameAttr;
  int Column, Row;                     // output position
  unsigned CursorTicket;               // when it last got the cursor; 0: it has none
  Cell* Saved;                         // the cells beneath, row by row; nil for the background
  std::size_t SavedBytes;
  WindowRecord* Below;
};

namespace {

constexpr std::uint8_t Blank = 0x20;
constexpr std::uint8_t BackgroundAttr = 0x0F;

CellScreen screen;
WindowRecord background;
// The stack of open windows, topmost first; the background is always last.
// The current window is always the topmost: a new window becomes current, and
// closing the current one hands over to the next below.
WindowRecord* top;
unsigned lastTicket;
std::uint64_t changes;

void Changed() {
  ++changes;
  if (Display* display = PlatformDisplay()) display->Changed(screen);
}

[[noreturn]] void InvalidWindow() { FatalError("Window, Fatal error : Invalid window"); }

// The handle as an open window, or the fatal report.
WindowRecord* Checked(WindowHandle window) {
  for (WindowRecord* open = top; open != &background; open = open->Below)
    if (open == window) return open;
  InvalidWindow();
}

std::uint8_t Attribute(std::uint8_t fg, std::uint8_t bg) {
  return static_cast<std::uint8_t>((bg & 0x0F) << 4 | (fg & 0x0F));
}

bool Covers(const WindowRecord& window, int column, int row) {
  return column >= window.Left && column <= window.Right && row >= window.Top &&
         row <= window.Bottom;
}

// Where a cell of `window` at a screen position is kept: on the screen, or in
// the save-under of the lowest window above it that covers the position.
Cell& CellOf(WindowRecord& window, int column, int row) {
  WindowRecord* coverer = nullptr;
  for (WindowRecord* above = top; above != &window; above = above->Below)
    if (Covers(*above, column, row)) coverer = above;
  if (coverer == nullptr) return screen.Cells[row][column];
  int width = coverer->Right - coverer->Left + 1;
  return coverer->Saved[(row - coverer->Top) * width + (column - coverer->Left)];
}

// The hardware cursor: at the output position of the window that got the
// cursor last and still has it, while nothing covers that cell.
void PlaceCursor() {
  WindowRecord* owner = nullptr;
  for (WindowRecord* open = top; open != nullptr; open = open->Below)
    if (open->CursorTicket != 0 && (owner == nullptr || open->CursorTicket > owner->CursorTicket))
      owner = open;
  if (owner == nullptr) {
    screen.CursorVisible = false;
    return;
  }
  int column = owner->InsideLeft + owner->Column - 1;
  int row = owner->InsideTop + owner->Row - 1;
  bool covered = false;
  for (WindowRecord* above = top; above != owner; above = above->Below)
    if (Covers(*above, column, row)) covered = true;
  screen.CursorColumn = static_cast<std::uint8_t>(column);
  screen.CursorRow = static_cast<std::uint8_t>(row);
  screen.CursorVisible = !covered;
}

// The whole of a definition on the screen; a frame only where it leaves room
// for an inside.
void Shape(WindowRecord& window, const WindowDef& def) {
  window.Def = def;
  window.Right = def.Right < ScreenColumns ? def.Right : ScreenColumns - 1;
  window.Bottom = def.Bottom < ScreenRows ? def.Bottom : ScreenRows - 1;
  window.Left = def.Left < window.Right ? def.Left : window.Right;
  window.Top = def.Top < window.Bottom ? def.Top : window.Bottom;
  window.Framed = def.Framed && window.Right - window.Left >= 2 && window.Bottom - window.Top >= 2;
  int frame = window.Framed ? 1 : 0;
  window.InsideLeft = window.Left + frame;
  window.InsideTop = window.Top + frame;
  window.Width = window.Right - window.Left + 1 - 2 * frame;
  window.Height = window.Bottom - window.Top + 1 - 2 * frame;
  window.TextAttr = Attribute(def.TextFg, def.TextBg);
  window.FrameAttr = Attribute(def.FrameFg, def.FrameBg);
  window.Column = 1;
  window.Row = 1;
  window.CursorTicket = def.CursorShown ? ++lastTicket : 0;
  window.Saved = nullptr;
  window.SavedBytes = 0;
  window.Below = nullptr;
}

Cell* InsideRow(const WindowRecord& window, int row) {
  return &screen.Cells[window.InsideTop + row - 1][window.InsideLeft];
}

// The cell and the width are taken first: a byte written to a cell could be
// any byte of the record, so the loop would read them again at every cell.
void BlankRow(const WindowRecord& window, int row, int fromColumn) {
  Cell* cells = InsideRow(window, row);
  const Cell blank{Blank, window.TextAttr};
  const int width = window.Width;
  for (int column = fromColumn; column <= width; ++column) cells[column - 1] = blank;
}

// The current window is the topmost, so its inside is on the screen itself.
void ClearInside(WindowRecord& window) {
  for (int row = 1; row <= window.Height; ++row) BlankRow(window, row, 1);
  window.Column = 1;
  window.Row = 1;
}

void ScrollUp(const WindowRecord& window) {
  std::size_t bytes = static_cast<std::size_t>(window.Width) * sizeof(Cell);
  for (int row = 1; row < window.Height; ++row)
    std::memmove(InsideRow(window, row), InsideRow(window, row + 1), bytes);
  BlankRow(window, window.Height, 1);
}

// Characters shown in consecutive cells, in one attribute.
void PutCells(Cell* cells, const char* text, std::size_t count, std::uint8_t attr) {
  for (std::size_t k = 0; k < count; ++k) cells[k] = Cell{static_cast<std::uint8_t>(text[k]), attr};
}

// The codes console output acts on: 07h, 08h, 0Ah, 0Ch and 0Dh. Every other
// code is shown as its glyph.
bool ActsOnOutput(std::uint8_t code) {
  constexpr std::uint32_t acting = 1u << 0x07 | 1u << 0x08 | 1u << 0x0A | 1u << 0x0C | 1u << 0x0D;
  return code < 32 && (acting >> code & 1u) != 0;
}

void DrawFrame(WindowRecord& window) {
  const char* glyphs = window.Def.FrameGlyphs;
  auto put = [&window](int column, int row, char glyph) {
    CellOf(window, column, row) = Cell{static_cast<std::uint8_t>(glyph), window.FrameAttr};
  };
  put(window.Left, window.Top, glyphs[0]);
  put(window.Right, window.Top, glyphs[2]);
  put(window.Left, window.Bottom, glyphs[5]);
  put(window.Right, window.Bottom, glyphs[7]);
  for (int column = window.Left + 1; column < window.Right; ++column) {
    put(column, window.Top, glyphs[1]);
    put(column, window.Bottom, glyphs[6]);
  }
  for (int row = window.Top + 1; row < window.Bottom; ++row) {
    put(window.Left, row, glyphs[3]);
    put(window.Right, row, glyphs[4]);
  }
}

}  // namespace

const CellScreen& Screen() { return screen; }

std::uint64_t ScreenChanges() { return changes; }

void StartWindows() {
  WindowDef def{};
  def.Right = ScreenColumns - 1;
  def.Bottom = ScreenRows - 1;
  def.TextFg = BackgroundAttr;
  def.TextBg = 0;
  def.CursorShown = true;
  def.WrapLines = true;
  lastTicket = 0;
  changes = 0;
  Shape(background, def);
  top = &background;
  ClearInside(background);
  screen.CursorStart = 6;
  screen.CursorEnd = 7;
  PlaceCursor();
  Changed();
}

WindowHandle OpenWindow(WindowDef def) {
  auto* window = AllocRecord<WindowRecord>();
  Shape(*window, def);
  int width = window->Right - window->Left + 1;
  int height = window->Bottom - window->Top + 1;
  window->SavedBytes = static_cast<std::size_t>(width * height) * sizeof(Cell);
  window->Saved = static_cast<Cell*>(AllocBlock(window->SavedBytes));
  for (int row = 0; row < height; ++row)
    std::memcpy(&window->Saved[row * width], &screen.Cells[window->Top + row][window->Left],
                static_cast<std::size_t>(width) * sizeof(Cell));
  window->Below = top;
  top = window;
  if (window->Framed) DrawFrame(*window);
  ClearInside(*window);
  PlaceCursor();
  Changed();
  return window;
}

void CloseWindow(WindowHandle& handle) {
  WindowRecord* window = Checked(handle);
  // What lay beneath goes back where this window kept it: to the screen, or
  // into the save-under of a window above that covers it.
  int width = window->Right - window->Left + 1;
  for (int row = window->Top; row <= window->Bottom; ++row)
    for (int column = window->Left; column <= window->Right; ++column)
      CellOf(*window, column, row) =
          window->Saved[(row - window->Top) * width + (column - window->Left)];
  WindowRecord** link = &top;
  while (*link != window) link = &(*link)->Below;
  *link = window->Below;
  void* saved = window->Saved;
  FreeBlock(saved, window->SavedBytes);
  FreeRecord(window);
  handle = nullptr;
  PlaceCursor();
  Changed();
}

void SetWindowTitle(WindowHandle handle, const char* title, std::size_t size) {
  WindowRecord* window = Checked(handle);
  if (!window->Framed) return;
  std::size_t length = TextLength(title, size);
  const char* glyphs = window->Def.FrameGlyphs;
  for (int column = 1; column <= window->Width; ++column) {
    std::size_t index = static_cast<std::size_t>(column - 1);
    char glyph = index < length ? title[index] : glyphs[1];
    CellOf(*window, window->Left + column, window->Top) =
        Cell{static_cast<std::uint8_t>(glyph), window->FrameAttr};
  }
  Changed();
}

void MoveCursorTo(std::uint16_t column, std::uint16_t row) {
  auto fit = [](std::uint16_t value, int last) {
    if (value == 0) return 1;
    return value > last ? last : static_cast<int>(value);
  };
  top->Column = fit(column, top->Width);
  top->Row = fit(row, top->Height);
  PlaceCursor();
  Changed();
}

void ClearWindow() {
  ClearInside(*top);
  PlaceCursor();
  Changed();
}

void ClearToLineEnd() {
  BlankRow(*top, top->Row, top->Column);
  Changed();
}

void HideCursor() {
  top->CursorTicket = 0;
  PlaceCursor();
  Changed();
}

void ShowCursor() {
  top->CursorTicket = ++lastTicket;
  PlaceCursor();
  Changed();
}

void WriteText(const char* text, std::size_t size) {
  WindowRecord& window = *top;
  int column = window.Column;
  int row = window.Row;
  Cell* cells = InsideRow(window, row);
  auto lineFeed = [&window, &row, &cells] {
    if (row < window.Height) {
      ++row;
      cells = InsideRow(window, row);
    } else {
      ScrollUp(window);
    }
  };
  const std::size_t length = TextLength(text, size);
  for (std::size_t i = 0; i < length;) {
    if (!ActsOnOutput(static_cast<std::uint8_t>(text[i]))) {
      // Shown characters go in as one run, up to the row's end or the next
      // code that acts; only the run's end decides about wrapping.
      const std::size_t room = static_cast<std::size_t>(window.Width - column + 1);
      const std::size_t most = length - i < room ? length - i : room;
      std::size_t run = 1;
      while (run < most && !ActsOnOutput(static_cast<std::uint8_t>(text[i + run]))) ++run;
      PutCells(&cells[column - 1], text + i, run, window.TextAttr);
      i += run;
      column += static_cast<int>(run);
      if (column > window.Width) {
        if (window.Def.WrapLines) {
          column = 1;
          lineFeed();
        } else {
          column = window.Width;
        }
      }
      continue;
    }
    switch (text[i++]) {
      case 0x07:
        if (Display* display = PlatformDisplay()) display->Beep();
        break;
      case 0x08:
        if (column > 1) {
          --column;
          cells[column - 1] = Cell{Blank, window.TextAttr};
        }
        break;
      case 0x0A:
        lineFeed();
        break;
      case 0x0C:
        ClearInside(window);
        column = 1;
        row = 1;
        cells = InsideRow(window, row);
        break;
      case 0x0D:
        column = 1;
        break;
    }
  }
  window.Column = column;
  window.Row = row;
  PlaceCursor();
  Changed();
}

void WriteNewLine() { WriteText("\r\n"); }

int RowBelowCurrentWindow() { return top->Bottom + 1; }

}  // namespace kolv
