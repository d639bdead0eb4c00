#pragma once
// The pause for one keystroke: the usage screen, an empty search and each
// page of the list end on it.

namespace kolv {

// Takes one whole keystroke without showing it: a cursor or function key
// arrives as 00h and a second code, and both are read. Gives the keystroke's
// character: 00h for a key without one, and at end of input.
char WaitForKey();

}  // namespace kolv
