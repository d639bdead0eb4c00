#pragma once
// The keyboard: one keystroke at a time, without echo.

namespace kolv {

// Waits for one keystroke and gives its character; a key without one (a
// cursor or function key) gives 00h, and its scan code comes with the next
// call. The screen is brought up to date before the wait. At end of input it
// returns 00h at once, every time.
char ReadKeyNoEcho();

// True once the input has ended (a used-up pipe, /dev/null, a closed
// terminal): every wait for a key then ends at once, and each prompt takes
// the answer that keeps files.
bool KeyboardAtEnd();

}  // namespace kolv
