#pragma once
// The keyboard: one keystroke at a time, without echo.

namespace kolv {

// Waits for one keystroke and gives its character; a key without one (a
// cursor or function key) gives 00h, and its scan code comes with the next
// call. The screen is brought up to date before the wait. A read that follows
// a change of the screen begins a new wait: on a terminal the keys typed
// before it are dropped first, so only a key pressed once the prompt is shown
// answers it (the scan code after a 00h is never dropped). At end of input it
// returns 00h at once, every time.
char ReadKeyNoEcho();

// True once the input has ended (a used-up pipe, /dev/null, a closed
// terminal): every wait for a key then ends at once, and each prompt takes
// the answer that keeps files.
bool KeyboardAtEnd();

}  // namespace kolv
