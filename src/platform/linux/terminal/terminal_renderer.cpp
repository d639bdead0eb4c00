#include "platform/linux/terminal/terminal_renderer.h"

#include "platform/portable/cp437.h"

namespace kolv {
namespace {

// DOS colour order (blue first) to ANSI colour order (red first).
constexpr int AnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(int value, std::string& out) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out += digits[--count];
}

void AppendColour(int dos, int normalBase, int brightBase, std::string& out) {
  AppendNumber((dos >= 8 ? brightBase : normalBase) + AnsiOrder[dos & 7], out);
}

void AppendMove(int row, int column, std::string& out) {
  out += "\x1b[";
  AppendNumber(row + 1, out);
  out += ';';
  AppendNumber(column + 1, out);
  out += 'H';
}

bool SameCell(const Cell& a, const Cell& b) { return a.Char == b.Char && a.Attr == b.Attr; }

}  // namespace

void StartFrame(TerminalFrame& frame, int rows, int columns) {
  frame.Rows = rows < ScreenRows ? rows : ScreenRows;
  frame.Columns = columns < ScreenColumns ? columns : ScreenColumns;
  if (frame.Rows < 0) frame.Rows = 0;
  if (frame.Columns < 0) frame.Columns = 0;
  frame.TerminalRows = rows > frame.Rows ? rows : frame.Rows;
  frame.FixedTop = FixedViewTop(rows);
  frame.FixedLeft = FixedViewLeft(columns);
  frame.Top = 0;
  frame.Left = 0;
  frame.Painted = false;
  frame.Attr = 0;
  frame.CursorPlaced = false;
}

void AppendSgr(std::uint8_t attr, std::string& out) {
  // The reset first, so nothing the terminal had set before stays on.
  out += "\x1b[0;";
  AppendColour(attr & 0x0F, 30, 90, out);
  out += ';';
  AppendColour(attr >> 4, 40, 100, out);
  out += 'm';
}

std::uint8_t Rendition(std::uint8_t attr, bool monochrome) {
  if (!monochrome) return attr;
  return (attr & 0x0F) == 0x0E ? 1 : 0;
}

void AppendRenditionSgr(std::uint8_t rendition, bool monochrome, std::string& out) {
  if (!monochrome) {
    AppendSgr(rendition, out);
  } else {
    out += rendition != 0 ? "\x1b[0;1m" : "\x1b[0m";
  }
}

void BuildFrame(TerminalFrame& frame, const CellScreen& screen, std::string& out) {
  const int top = frame.FixedTop >= 0 ? frame.FixedTop : FollowingViewFirst(screen.CursorRow, frame.Rows);
  const int left =
      frame.FixedLeft >= 0 ? frame.FixedLeft : FollowingViewFirst(screen.CursorColumn, frame.Columns);
  // A view that moved shows other cells in every place: all are sent.
  const bool all = !frame.Painted || top != frame.Top || left != frame.Left;
  frame.Top = top;
  frame.Left = left;
  // The cursor in the terminal's own positions.
  const int cursorRow = screen.CursorRow - top;
  const int cursorColumn = screen.CursorColumn - left;
  // Where the terminal's cursor stands; -1 when unknown.
  int atRow = frame.CursorPlaced && !all ? frame.Shown.CursorRow - top : -1;
  int atColumn = frame.CursorPlaced && !all ? frame.Shown.CursorColumn - left : -1;
  bool attrKnown = frame.Painted;
  std::uint8_t attr = frame.Attr;

  const bool cursorInside = cursorRow >= 0 && cursorColumn >= 0 && cursorRow < frame.Rows &&
                            cursorColumn < frame.Columns;
  const bool cursorVisible = screen.CursorVisible && cursorInside;
  // Hidden before the cells are drawn, so it is never seen moving over them.
  if (!cursorVisible && (all || frame.Shown.CursorVisible)) out += "\x1b[?25l";

  char glyph[Cp437Utf8Size];
  for (int row = 0; row < frame.Rows; ++row) {
    for (int column = 0; column < frame.Columns; ++column) {
      const Cell& cell = screen.Cells[top + row][left + column];
      if (!all && SameCell(cell, frame.Shown.Cells[top + row][left + column])) continue;
      if (row != atRow || column != atColumn) AppendMove(row, column, out);
      const std::uint8_t rendition = Rendition(cell.Attr, frame.Monochrome);
      if (!attrKnown || rendition != attr) {
        AppendRenditionSgr(rendition, frame.Monochrome, out);
        attr = rendition;
        attrKnown = true;
      }
      out.append(glyph, Cp437Utf8(cell.Char, glyph));
      // After the last column the terminal's cursor waits to wrap; no cell
      // or cursor is ever placed there, so this position is never used.
      atRow = row;
      atColumn = column + 1;
    }
  }

  if (cursorInside && (cursorRow != atRow || cursorColumn != atColumn)) {
    AppendMove(cursorRow, cursorColumn, out);
  }
  if (cursorVisible && (all || !frame.Shown.CursorVisible)) out += "\x1b[?25h";

  frame.Shown = screen;
  frame.Shown.CursorVisible = cursorVisible;
  frame.Painted = true;
  frame.Attr = attr;
  frame.CursorPlaced = cursorInside;
}

void AppendCursorToRow(TerminalFrame& frame, int row, std::string& out) {
  const int at = row - frame.Top;
  if (at < frame.TerminalRows) {
    AppendMove(at, 0, out);
  } else {
    AppendMove(frame.TerminalRows - 1, 0, out);
    out += "\r\n";
  }
  frame.CursorPlaced = false;
}

}  // namespace kolv
