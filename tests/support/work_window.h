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

// The given rows at the top of the work window, blank rows below them.
std::vector<std::string> Rows(std::vector<std::string> top);

}  // namespace kolv
