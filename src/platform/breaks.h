#pragma once
// Break handling: Ctrl-C and Ctrl-Break never interrupt the program.

namespace kolv {

// For the whole run: SIGINT, SIGQUIT and SIGTSTP are ignored. SIGTERM and
// SIGHUP put the terminal back and then take their default action.
void SwitchOffBreaks();

}  // namespace kolv
