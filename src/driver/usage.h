#pragma once
// The usage screen.

#include <string>

namespace kolv {

// The usage screen's lines as plain text (rows as lines, blank rows empty),
// then the words of the Linux command line, each line ending in '\n'.
std::string UsageText();

// The command-line description in the work window (current and blank, as the
// screen was opened), then one keystroke.
void ShowUsage();

}  // namespace kolv
