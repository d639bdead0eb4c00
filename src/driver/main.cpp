// Process entry: the host platform, then the program.

#include <unistd.h>

#include <cstddef>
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
#include "platform/linux/terminal/host_terminal.h"
#include "platform/platform.h"

namespace {

// One line, no screen; false when it could not be written all. A write that
// takes nothing, or would block, has failed.
bool WriteLine(int fd, const char* line, std::size_t length) {
  return kolv::WriteAll(line, length, [fd](const char* bytes, std::size_t count) {
           kolv::WritePart part = kolv::WriteSome(fd, bytes, count);
           if (part.Result == kolv::WritePart::Taken && part.Count == 0)
             part.Result = kolv::WritePart::Failed;
           return part;
         }) == kolv::WriteEnd::Whole;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<kolv::HostArgument> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(kolv::HostArgument{argv[i], argv[i], true});
  // The Unix conventions first, for words no DOS user types as a filespec.
  kolv::KolvWords words = kolv::ReadKolvWords(std::move(arguments));
  // Read by a pager, a file or a dumb terminal, --help is plain lines; on a
  // terminal, the screen.
  const kolv::KolvAnswer answer = kolv::AnswerKolvWords(
      words, KOLV_VERSION, !isatty(STDOUT_FILENO) || kolv::TermShowsNoScreen());
  if (answer.Ends) {
    if (!WriteLine(STDOUT_FILENO, answer.Output.data(), answer.Output.size())) return 1;
    WriteLine(STDERR_FILENO, answer.Error.data(), answer.Error.size());
    return answer.ExitCode;
  }
  if (words.ReadAhead >= 0) kolv::SetReadAheadThreads(words.ReadAhead);
  if (words.Trash) kolv::SetTrash(true);

  // For the shell's completion: names on standard output, no screen, no keys.
  if (words.Request == kolv::KolvRequest::Complete) {
    kolv::WriteCompletions(kolv::DefaultHostFiles(), words, kolv::HostStandardOutput());
    return 0;
  }

  kolv::SwitchOffBreaks();  // before anything else of the run, for the whole run

  // The command tail as DOS hands it over, each argument read into its DOS
  // form; --help is /H.
  kolv::FileServices& files = kolv::DefaultHostFiles();
  kolv::CommandTailRead tail{"/H", "", ""};
  if (words.Request != kolv::KolvRequest::Help) tail = kolv::ReadCommandTail(words, files);
  if (!tail.Complaint.empty()) {
    WriteLine(STDERR_FILENO, tail.Complaint.data(), tail.Complaint.size());
    return 2;
  }

  const std::string refusal = kolv::ScreenTerminalRefusal();
  if (!refusal.empty()) {
    WriteLine(STDERR_FILENO, (refusal + "\n").c_str(), refusal.size() + 1);
    return 1;
  }

  kolv::PlatformSetup setup{};
  setup.commandTail = tail.Tail.c_str();
  setup.commandRefusal = tail.Refusal.empty() ? nullptr : tail.Refusal.c_str();
  setup.output = &kolv::HostStandardOutput();
  setup.display = kolv::OpenHostDisplay();
  setup.keys = &kolv::HostKeys();
  setup.files = &files;
  setup.record = kolv::OpenHostRecord();  // after the display: not on the screen's terminal
  setup.heapCapacity = 0;
  setup.unwindOnEnd = false;
  kolv::StartAndRunKolv(setup);
}
