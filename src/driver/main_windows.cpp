// Process entry on Windows: the Win32 platform, then the program.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/completion.h"
#include "driver/host_arguments.h"
#include "driver/program.h"
#include "platform/breaks.h"
#include "platform/platform.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/standard_output.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_files.h"

namespace {

// Standard error, for the words refused before any screen.
void WriteError(const std::string& line) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

}  // namespace

// Each argument read as on Linux: a Unix-style shell on Windows passes host
// paths with '/' too, and cmd's words are the same arguments.
int wmain(int argc, wchar_t** argv) {
  std::vector<kolv::HostArgument> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::wstring word = argv[i];
    std::string oem = kolv::OemFromWide(word);
    const bool exact = kolv::WideFromOem(oem) == word;
    arguments.push_back(kolv::HostArgument{kolv::Utf8FromWide(word), std::move(oem), exact});
  }
  kolv::KolvWords words = kolv::ReadKolvWords(std::move(arguments));
  kolv::StandardOutput& output = kolv::WindowsStandardOutput();
  const kolv::KolvAnswer answer = kolv::AnswerKolvWords(words, KOLV_VERSION);
  if (answer.Ends) {
    if (!answer.Output.empty()) output.Write(answer.Output.data(), answer.Output.size());
    if (!answer.Error.empty()) WriteError(answer.Error);
    return answer.ExitCode;
  }
  // Until the Recycle Bin is built here, a run that would delete for good
  // what its user meant to keep is refused before it shows anything.
  if (words.Trash) {
    WriteError("kolv: --trash is not available on Windows\n");
    return 2;
  }
  // Its list on standard output is the Linux record's; a run here would
  // draw the screen and delete.
  if (words.DryRun) {
    WriteError("kolv: --dry-run is not available on Windows\n");
    return 2;
  }
  if (words.Request == kolv::KolvRequest::Complete) {
    kolv::WriteCompletions(kolv::DefaultWindowsFiles(), words, output);
    return 0;
  }

  kolv::SwitchOffBreaks();  // before anything else of the run, for the whole run

  kolv::FileServices& files = kolv::DefaultWindowsFiles();
  const kolv::CommandTailRead tail = kolv::ReadCommandTail(words, files);
  if (!tail.Complaint.empty()) {
    WriteError(tail.Complaint);
    return 2;
  }

  const std::string refusal = kolv::ConsoleRefusal();
  if (!refusal.empty()) {
    WriteError(refusal + "\n");
    return 1;
  }

  kolv::PlatformSetup setup{};
  setup.commandTail = tail.Tail.c_str();
  setup.commandRefusal = tail.Refusal.empty() ? nullptr : tail.Refusal.c_str();
  setup.output = &output;
  // The display first: it keeps the console's modes as found, before the
  // keys change the input's.
  kolv::ConsoleDisplay* display = kolv::ConsoleDisplay::Open();
  setup.display = display;
  kolv::ConsoleKeys keys(display);
  setup.record = kolv::OpenWindowsRecord();
  setup.keys = &keys;
  setup.files = &files;
  setup.heapCapacity = 0;
  setup.unwindOnEnd = false;
  kolv::StartAndRunKolv(setup);
}
