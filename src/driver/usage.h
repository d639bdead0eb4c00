#pragma once
// The usage screen, and the pause for one keystroke.

namespace kolv {

// The command-line description in the work window (current and blank, as the
// screen was opened), then one keystroke.
void ShowUsage();

// Takes one whole keystroke without showing it: a cursor or function key
// arrives as 00h and a second code, and both are read.
void WaitForKey();

}  // namespace kolv
