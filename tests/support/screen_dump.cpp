/*
 * Turns a cell grid into text that tests can compare: DumpScreen is DumpRegion over the whole
 * grid, and DumpRegion asks FrameGlyph first, then takes printable ASCII as it is, and escapes the
 * rest. The colours are not in the text, so AttrAt reads them cell by cell.
 */
#include "support/screen_dump.h"

#include <cstdio>

namespace kolv {
namespace {

const char* FrameGlyph(std::uint8_t code) {
  switch (code) {
    case 0xDA: return "┌";
    case 0xC4: return "─";
    case 0xBF: return "┐";
    case 0xB3: return "│";
    case 0xC0: return "└";
    case 0xD9: return "┘";
    default: return nullptr;
  }
}

}  // namespace

std::string DumpScreen(const CellScreen& screen) {
  return DumpRegion(screen, 0, 0, ScreenColumns - 1, ScreenRows - 1);
}

std::string DumpRegion(const CellScreen& screen, int left, int top, int right, int bottom) {
  std::string text;
  for (int row = top; row <= bottom; ++row) {
    std::string line;
    for (int column = left; column <= right; ++column) {
      const Cell& cell = screen.Cells[row][column];
      if (const char* glyph = FrameGlyph(cell.Char)) {
        line += glyph;
      } else if (cell.Char >= 0x20 && cell.Char < 0x7F) {
        line += static_cast<char>(cell.Char);
      } else {
        // Four characters and the terminator, as in {0A}, fit with room to spare.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "{%02X}", cell.Char);
        line += escaped;
      }
    }
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole line goes.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

std::string ScreenText(const char* literal) {
  std::string text = literal;
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  return text;
}

std::uint8_t CharAt(const CellScreen& screen, int column, int row) {
  return screen.Cells[row][column].Char;
}

std::uint8_t AttrAt(const CellScreen& screen, int column, int row) {
  return screen.Cells[row][column].Attr;
}

}  // namespace kolv
