#include "platform/breaks.h"

#include <signal.h>
#include <unistd.h>

#include "platform/linux/end_signal.h"
#include "platform/linux/files/private_name.h"
#include "platform/linux/files/trash_take.h"
#include "platform/linux/host_record.h"
#include "platform/linux/terminal/host_terminal.h"

namespace kolv {
namespace {

// Signals whose default action ends the process and that come from outside.
constexpr int EndSignals[] = {SIGHUP,  SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF,
                              SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
// Signals a fault of the program raises; its state may be broken, so
// nothing is drawn.
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void Ignore(int signal) {
  struct sigaction action{};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// A signal that comes while the record writes is put off until the write
// is back (it cannot tell whether the write went); else the run ends here.
void OnEndSignal(int signal) {
  if (RecordDefersSignal(signal)) return;
  EndBySignal(signal);
}

void OnFault(int signal) {
  RestoreHostTerminals();
  raise(signal);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  // Nothing else runs while the terminal is put back.
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}

}  // namespace

// A take into the trash finished or undone, a removal through a private
// name finished or undone, the record's line of a file already erased (by
// those, or found gone by its path), the last frame shown (so every
// line written, a deleted file's among them, is on the terminal), the
// terminal back as it was found, then the signal's own action: its handler
// was reset on entry, and the signal is raised again with every signal
// open but itself held, so that it arrives at once with the cause the shell
// then sees.
void EndBySignal(int signal) {
  const bool took = FinishTakeOnSignal();
  const bool removing = FinishRemovalOnSignal();
  if (!took && !removing) FinishRecordOnSignal();
  DrawLastFrameOnSignal();
  RestoreHostTerminals();
  struct sigaction action{};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);  // not reached: the signal ends the process first
}

void SwitchOffBreaks() {
  Ignore(SIGINT);
  Ignore(SIGQUIT);
  Ignore(SIGTSTP);
  // A write to a closed pipe fails like any other write.
  Ignore(SIGPIPE);
  for (int signal : EndSignals) Handle(signal, OnEndSignal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Handle(signal, OnEndSignal);
  for (int signal : FaultSignals) Handle(signal, OnFault);
}

}  // namespace kolv
