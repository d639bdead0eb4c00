#pragma once
// A path as a row shows it: whole while it fits, else '«' and its end, so a
// row never reaches the window's last column, where a written character
// moves the output to the next row, and the deepest directories, which tell
// paths apart, stay in view.

#include <cstddef>

#include "platform/dos.h"

namespace kolv {

// The cut mark, code page 437's '«'.
constexpr char CutMark = '\xAE';

// Room for any path as shown.
constexpr std::size_t ShownPathSize = PathSize + 1;

// A list line, a per-file heading or a line of the deletion pass: whole up
// to 68 characters, else '«' and the last 67.
constexpr std::size_t ListPathLongest = 68;
constexpr std::size_t ListPathKept = 67;

// A search row, where a 12-character name follows the path: whole up to 64
// characters, as the system wraps those, else '«' and the last 55.
constexpr std::size_t SearchPathLongest = 64;
constexpr std::size_t SearchPathKept = 55;

// `shown` := `path` (at most `size` characters) when it has at most `longest`
// characters, else CutMark and its last `kept`.
void ShowPath(const char* path, std::size_t size, std::size_t longest, std::size_t kept,
              char (&shown)[ShownPathSize]);

}  // namespace kolv
