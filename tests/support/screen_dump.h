#pragma once
// The 80x25 cell grid as text, so that whole screens compare as multi-line
// raw-string literals, and the cells by position for colour checks.

#include <cstdint>
#include <string>

#include "platform/cell_screen.h"

namespace kolv {

// 25 lines, each ending in '\n', trailing blanks dropped. The CP437 frame
// bytes show as ┌ ─ ┐ │ └ ┘, other bytes outside 20h-7Eh as {HH}.
std::string DumpScreen(const CellScreen& screen);

// The same for a rectangle of the screen, 0-based and inclusive.
std::string DumpRegion(const CellScreen& screen, int left, int top, int right, int bottom);

// A screen literal as written in a test: one leading line end dropped, so the
// literal can start on the line after R"(.
std::string ScreenText(const char* literal);

// The cell at a 0-based screen position.
std::uint8_t CharAt(const CellScreen& screen, int column, int row);
std::uint8_t AttrAt(const CellScreen& screen, int column, int row);

}  // namespace kolv
