#pragma once
// The host's terminal for the program: where the cell screen is drawn, the
// keyboard, and standard output.

#include <string>

#include "platform/backends.h"

namespace kolv {

// Why the terminal the screen would be drawn on cannot show it ("kolv: this
// terminal cannot show the screen (TERM=dumb)", "(TERM unset)", "(TERM
// empty)"; "kolv: this terminal is too small for the screen (60x10; it needs
// 69x14)"); empty when it can, or when there is no terminal to draw on, in
// which case TERM is not read. Draws nothing.
std::string ScreenTerminalRefusal();

// The display: standard output when it is a terminal, else the controlling
// terminal, else nullptr (the screen is drawn nowhere). Call it once, before
// HostKeys.
Display* OpenHostDisplay();

// True when `fd` is the terminal the screen is drawn on.
bool IsScreenTerminal(int fd);

// Keys from standard input. A terminal is decoded and put in raw mode while a
// display is open (its Restore puts the terminal back); a pipe or a file gives
// its bytes as keys as they stand.
KeySource& HostKeys();

// write(2) on file descriptor 1.
StandardOutput& HostStandardOutput();

// For a signal that ends the process: the frame being sent finished and the
// screen as it stands drawn, each only where the terminal takes it within a
// moment. Never blocks and allocates nothing.
void DrawLastFrameOnSignal();

// For a signal that ends the process: puts back every terminal this module
// changed: the saved terminal settings, then SGR reset and the cursor shown
// where the terminal takes them within a moment. Never blocks; uses only
// calls a signal handler may make; calling it again does no harm.
void RestoreHostTerminals();

}  // namespace kolv
