#include "platform/termination.h"

#include <unistd.h>

#include <cstring>

#include "platform/cell_screen.h"
#include "platform/platform.h"

namespace kolv {
namespace {

// Thrown by EndProcess in tests; caught only by RunUnwinding.
struct ProcessEnd {
  int exitCode;
};

void FlushScreen() {
  if (Display* display = PlatformDisplay()) display->Flush(Screen());
}

}  // namespace

void WriteStandardOutput(const char* text, std::size_t length) {
  PlatformOutput().Write(text, length);
}

void EndProcess(int exitCode) {
  FlushScreen();
  if (Display* display = PlatformDisplay()) display->Restore();
  if (PlatformUnwinds()) throw ProcessEnd{exitCode};
  _exit(exitCode);
}

void FatalError(const char* report) {
  // The screen first, so that the report lands at the cursor it shows.
  FlushScreen();
  WriteStandardOutput(report, std::strlen(report));
  EndProcess(1);
}

int RunUnwinding(void (*body)()) {
  try {
    body();
  } catch (const ProcessEnd& end) {
    return end.exitCode;
  }
  return -1;  // body returned without ending the process
}

}  // namespace kolv
