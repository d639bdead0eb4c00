#pragma once
// Break handling: Ctrl-C and Ctrl-Break never interrupt the program.

namespace kolv {

// For the whole run: SIGINT, SIGQUIT, SIGTSTP and SIGPIPE are ignored. Every
// other signal whose default action ends the process puts the terminal back
// first (after the last frame, for those that come from outside) and then
// takes its default action, so the process ends by that signal.
void SwitchOffBreaks();

}  // namespace kolv
