/*
 * Walks a host name one UTF-8 character at a time and finds each one's cell by searching
 * Cp437CodePoint in reverse.
 */
#include "platform/portable/host_name_cells.h"

#include <cstddef>
#include <cstdint>

#include "platform/portable/cp437.h"
#include "platform/utf8.h"

namespace kolv {
namespace {

constexpr char Unshown = '?';

// The code page 437 code of 20h or above that shows `point`, or Unshown.
char CellOf(char32_t point) {
  if (point >= 0x20 && point < 0x7F) return static_cast<char>(point);
  for (unsigned code = 0x7F; code <= 0xFF; ++code)
    if (Cp437CodePoint(static_cast<std::uint8_t>(code)) == point) return static_cast<char>(code);
  return Unshown;
}

}  // namespace

std::string HostNameCells(std::string_view name) {
  std::string cells;
  for (std::size_t at = 0; at < name.size();) {
    char32_t point = 0;
    const std::size_t length = Utf8Character(name, at, point);
    cells += length == 0 ? Unshown : CellOf(point);
    // A byte outside valid UTF-8 is stepped over alone, so the loop still advances; C3 A9 moves by
    // 2 and gives one cell, 82h.
    at += length == 0 ? 1 : length;
  }
  return cells;
}

}  // namespace kolv
