#pragma once
// The 80x25 text screen the window service writes into: a character byte
// (code page 437) and an attribute byte (background * 16 + foreground) per
// cell, and the hardware cursor. Tests assert on it; the host renderer draws it.

#include <cstdint>

namespace kolv {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

struct Cell {
  std::uint8_t Char;
  std::uint8_t Attr;
};

struct CellScreen {
  Cell Cells[ScreenRows][ScreenColumns];
  std::uint8_t CursorColumn;  // 0-based screen position
  std::uint8_t CursorRow;
  bool CursorVisible;
  std::uint8_t CursorStart;   // cursor shape: scan lines
  std::uint8_t CursorEnd;
};

// The screen as the window service left it (also after the run has ended).
const CellScreen& Screen();

// How many times the window service has changed the screen: a key read that
// follows a change answers something new.
std::uint64_t ScreenChanges();

}  // namespace kolv
