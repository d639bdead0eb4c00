#include "support/work_window.h"

#include <cstddef>
#include <sstream>

#include "support/screen_dump.h"

namespace kolv {
namespace {

constexpr int InsideRows = 14;

std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The bytes of `count` cells of a dump line from `at`: a cell is one
// printable byte, a "{XX}" code, or the UTF-8 form of a frame glyph.
std::string Cells(const std::string& line, std::size_t at, std::size_t count) {
  std::size_t end = at;
  for (std::size_t cell = 0; cell < count && end < line.size(); ++cell) {
    const auto byte = static_cast<unsigned char>(line[end]);
    if (byte == '{' && end + 3 < line.size() && line[end + 3] == '}')
      end += 4;
    else if (byte >= 0xC0)
      end += byte >= 0xE0 ? 3 : 2;
    else
      end += 1;
  }
  return line.substr(at, end - at);
}

}  // namespace

std::vector<std::string> WorkRows(const CellScreen& screen) {
  return Lines(DumpRegion(screen, 6, 6, 74, 6 + InsideRows - 1));
}

std::vector<std::string> WorkRows(const std::string& dump) {
  // Each inside row: five blanks and the 3-byte left edge before its 69 cells.
  std::vector<std::string> lines = Lines(dump);
  std::vector<std::string> rows;
  for (std::size_t row = 6; row < 6 + InsideRows && row < lines.size(); ++row) {
    std::string inside = lines[row].size() > 8 ? Cells(lines[row], 8, 69) : "";
    inside.erase(inside.find_last_not_of(' ') + 1);
    rows.push_back(inside);
  }
  return rows;
}



std::string TitleRow(const std::string& dump) {
  std::vector<std::string> lines = Lines(dump);
  return lines.size() > 5 ? lines[5] : "";
}

std::string SearchRowPath(const std::string& path) {
  return path.size() <= 64 ? path : "{AE}" + path.substr(path.size() - 55);
}

std::string ListLinePath(const std::string& path) {
  return path.size() <= 68 ? path : "{AE}" + path.substr(path.size() - 67);
}

std::vector<std::string> Rows(std::vector<std::string> top) {
  // Also cuts a longer list to 14.
  top.resize(InsideRows);
  return top;
}

}  // namespace kolv
