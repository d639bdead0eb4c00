#include "platform/termination.h"

#include <unistd.h>

#include <cstring>

#include "platform/cell_screen.h"
#include "platform/closing_lines.h"
#include "platform/outcome.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace kolv {
namespace {

// Thrown by EndProcess in tests; caught only by RunUnwinding.
struct ProcessEnd {
  int exitCode;
};

[[noreturn]] void Leave(int exitCode) {
  if (PlatformUnwinds()) throw ProcessEnd{exitCode};
  _exit(exitCode);
}

}  // namespace

void WriteStandardOutput(const char* text, std::size_t length) {
  PlatformOutput().Write(text, length);
}

void EndProcess(int exitCode) {
  if (Display* display = PlatformDisplay()) {
    display->Flush(Screen());
    display->Restore();
    // Lines the user did not get are a failed run's, as for any write.
    if (!display->WriteClosingLines(ClosingLines(Outcome(), nullptr))) exitCode = 1;
  }
  Leave(exitCode);
}

void FatalError(const char* report) { FatalError(report, report); }

void FatalError(const char* report, const char* shown) {
  const std::size_t length = std::strlen(report);
  // Console output like any other: at the cursor, in the current window's
  // text colours, so the screen shows it wherever standard output goes.
  WriteText(shown, std::strlen(shown));
  Display* display = PlatformDisplay();
  if (display != nullptr) {
    display->Flush(Screen());
    display->LeaveCursorAt(RowBelowCurrentWindow());
    // Before standard output is written: a pipe or file there may take its
    // time, or refuse, and the terminal must be back whatever it does.
    display->Restore();
    display->WriteClosingLines(ClosingLines(Outcome(), report));
  }
  // On the screen's own terminal the report stands in the closing lines;
  // anywhere else standard output gets it as a line of its own, so that a
  // log or the next line of a pipe does not run on from it.
  if (display == nullptr || !display->ShowsStandardOutput()) {
    WriteStandardOutput(report, length);
    WriteStandardOutput("\n", 1);
  }
  Leave(1);
}

int RunUnwinding(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProcessEnd& end) {
    return end.exitCode;
  }
  return -1;  // body returned without ending the process
}

}  // namespace kolv
