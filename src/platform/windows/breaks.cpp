#include "platform/breaks.h"

#include <windows.h>

#include "platform/windows/console_display.h"

namespace kolv {
namespace {

// Ctrl-C and Ctrl-Break are taken and ignored; a console closed, a logoff or
// a shutdown ends the process, with the console put back first.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  RestoreConsoleOnExit();
  return FALSE;
}

// A fault of the program: its state may be broken, so nothing is drawn.
LONG WINAPI OnFault(EXCEPTION_POINTERS*) {
  RestoreConsoleOnExit();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void SwitchOffBreaks() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  SetUnhandledExceptionFilter(OnFault);
  // A fault ends the process without a dialog waiting for someone to close it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

}  // namespace kolv
