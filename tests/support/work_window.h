#pragma once
// The inside of the work window (the large framed window under the title
// box), row by row, so that walks and passes compare as lists of rows.

#include <string>
#include <vector>

#include "platform/cell_screen.h"

namespace kolv {

// The 14 inside rows of the work window, trailing blanks dropped.
std::vector<std::string> WorkRows(const CellScreen& screen);
// The same read from a screen dump (DumpScreen).
std::vector<std::string> WorkRows(const std::string& dump);

// The work window's top frame row in a screen dump.
std::string TitleRow(const std::string& dump);

// A path as a search row shows it: whole up to 64 characters, else '«'
// (dumped as "{AE}") and its last 55.
std::string SearchRowPath(const std::string& path);
// A path as a list line, a heading or the deletion pass shows it: whole up
// to 68 characters, else '«' and its last 67.
std::string ListLinePath(const std::string& path);

// The given rows at the top of the work window, blank rows below them.
std::vector<std::string> Rows(std::vector<std::string> top);

}  // namespace kolv
