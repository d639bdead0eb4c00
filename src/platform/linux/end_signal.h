#pragma once
// Ending the process by a signal whose default action ends it, once the
// signal handler, or the code it was put off for, has got that far.

namespace kolv {

// The record's line of a file already erased, the last frame shown, the
// terminal put back, then the signal's own action, so that the shell sees
// the true cause. Only calls a signal handler may make.
[[noreturn]] void EndBySignal(int signal);

}  // namespace kolv
