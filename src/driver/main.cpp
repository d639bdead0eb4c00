// Process entry: the host platform, then the program.

#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/completion.h"
#include "driver/host_arguments.h"
#include "driver/program.h"
#include "platform/breaks.h"
#include "platform/linux/files/host_files.h"
#include "platform/linux/host_record.h"
#include "platform/linux/descriptor_write.h"
#include "platform/linux/dry_run_backends.h"
#include "platform/linux/terminal/host_terminal.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // From the first write on: a reader that closed its pipe is a write error
  // (EPIPE), ending the run with exit code 1, never a signal.
  signal(SIGPIPE, SIG_IGN);
  std::vector<kolv::HostArgument> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(kolv::HostArgument{argv[i], argv[i], true});
  // The Unix conventions first, for words no DOS user types as a filespec.
  kolv::KolvWords words = kolv::ReadKolvWords(std::move(arguments));
  const kolv::KolvAnswer answer = kolv::AnswerKolvWords(words, KOLV_VERSION);
  if (answer.Ends) {
    if (!kolv::WriteStandardOutputWhole(answer.Output)) return 1;
    kolv::WriteStandardError(answer.Error);
    return answer.ExitCode;
  }
  if (words.ReadAhead >= 0) kolv::SetReadAheadThreads(words.ReadAhead);
  if (words.Trash) kolv::SetTrash(true);

  // For the shell's completion: names on standard output, no screen, no keys.
  if (words.Request == kolv::KolvRequest::Complete) {
    kolv::HeldStandardOutput names;
    kolv::WriteCompletions(kolv::DefaultHostFiles(), words, names);
    return kolv::WriteStandardOutputWhole(names.Text()) ? 0 : 1;
  }

  // Before anything else of the run, for the whole run. A dry run reads no
  // key and changes nothing, so there Ctrl-C ends it as it ends find.
  if (!words.DryRun) kolv::SwitchOffBreaks();

  // The command tail as DOS hands it over, each argument read into its DOS
  // form.
  kolv::FileServices& files = kolv::DefaultHostFiles();
  const kolv::CommandTailRead tail = kolv::ReadCommandTail(words, files);
  if (!tail.Complaint.empty()) {
    kolv::WriteStandardError(tail.Complaint);
    return 2;
  }

  kolv::PlatformSetup setup{};
  setup.commandTail = tail.Tail.c_str();
  setup.commandRefusal = tail.Refusal.empty() ? nullptr : tail.Refusal.c_str();
  setup.files = &files;
  setup.heapCapacity = 0;
  setup.unwindOnEnd = false;
  if (words.DryRun) {
    // No screen, so no terminal and no TERM: the listing on standard output
    // is the whole answer, a report on standard error.
    setup.output = &kolv::DryRunReports();
    setup.display = nullptr;
    setup.keys = &kolv::DryRunKeys();
    setup.record = kolv::OpenHostListing();
    kolv::SetDryRun(true);
    kolv::StartAndRunKolv(setup);
  }

  const std::string refusal = kolv::ScreenTerminalRefusal();
  if (!refusal.empty()) {
    kolv::WriteStandardError(refusal + "\n");
    return 1;
  }

  setup.output = &kolv::HostStandardOutput();
  setup.display = kolv::OpenHostDisplay();
  setup.keys = &kolv::HostKeys();
  setup.record = kolv::OpenHostRecord();  // after the display: not on the screen's terminal
  kolv::StartAndRunKolv(setup);
}
