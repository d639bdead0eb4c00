// Process entry on Windows: the Win32 platform, then the program.

#include <windows.h>

#include <string>

#include "driver/program.h"
#include "platform/breaks.h"
#include "platform/platform.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/standard_output.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_files.h"

namespace {

// The command tail as Windows hands it over, like DOS: the text after the
// program's name, as typed, quotes and all.
std::string CommandTailOf(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
  }
  return kolv::OemFromWide(line);
}

}  // namespace

int wmain() {
  kolv::SwitchOffBreaks();  // before anything else, for the whole run

  std::string tail = CommandTailOf(GetCommandLineW());
  kolv::PlatformSetup setup{};
  setup.commandTail = tail.c_str();
  setup.output = &kolv::WindowsStandardOutput();
  // The display first: it keeps the console's modes as found, before the
  // keys change the input's.
  setup.display = kolv::ConsoleDisplay::Open();
  kolv::ConsoleKeys keys;
  setup.record = kolv::OpenWindowsRecord();
  setup.keys = &keys;
  setup.files = &kolv::DefaultWindowsFiles();
  setup.heapCapacity = 0;
  setup.unwindOnEnd = false;
  kolv::StartAndRunKolv(setup);
}
