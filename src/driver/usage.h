#pragma once
// The usage screen.

namespace kolv {

// The command-line description in the work window (current and blank, as the
// screen was opened), then one keystroke.
void ShowUsage();

}  // namespace kolv
