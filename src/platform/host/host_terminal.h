#pragma once
// The host's terminal for the program: where the cell screen is drawn, the
// keyboard, and standard output.

#include "platform/backends.h"

namespace kolv {

// The display: standard output when it is a terminal, else the controlling
// terminal, else nullptr (the screen is drawn nowhere). Call it once, before
// HostKeys.
Display* OpenHostDisplay();

// Keys from standard input. A terminal is decoded and put in raw mode while a
// display is open (its Restore puts the terminal back); a pipe or a file gives
// its bytes as keys as they stand.
KeySource& HostKeys();

// write(2) on file descriptor 1.
StandardOutput& HostStandardOutput();

// Puts back every terminal this module changed: SGR reset, cursor shown, the
// saved terminal settings. Uses only write(2) and tcsetattr, so a signal
// handler may call it; calling it again does no harm.
void RestoreHostTerminals();

}  // namespace kolv
