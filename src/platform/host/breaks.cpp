#include "platform/breaks.h"

#include <signal.h>

#include "platform/cell_screen.h"
#include "platform/host/host_terminal.h"
#include "platform/platform.h"

namespace kolv {
namespace {

void Ignore(int signal) {
  struct sigaction action{};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// The last frame shown (so every line written, a deleted file's among them,
// is on the terminal), the terminal back as it was found, then the signal's
// own action: the handler is reset on entry, and the signal raised here
// arrives as it returns. The display never draws with these signals open, so
// this frame is never drawn over one half sent.
void OnEndSignal(int signal) {
  if (Display* display = PlatformDisplay()) {
    display->Flush(Screen());
    display->Restore();
  } else {
    RestoreHostTerminals();
  }
  raise(signal);
}

void EndOn(int signal) {
  struct sigaction action{};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void SwitchOffBreaks() {
  Ignore(SIGINT);
  Ignore(SIGQUIT);
  Ignore(SIGTSTP);
  EndOn(SIGTERM);
  EndOn(SIGHUP);
}

}  // namespace kolv
