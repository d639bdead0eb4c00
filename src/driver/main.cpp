// Process entry: the host platform, then the program.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "driver/completion.h"
#include "driver/program.h"
#include "platform/host/files/host_files.h"
#include "platform/host/host_record.h"
#include "platform/host/host_terminal.h"
#include "platform/breaks.h"
#include "platform/platform.h"

namespace {

enum class UnixRequest { None, Help, Version };

// The Unix conventions, for words no DOS user types as a filespec. Like /H
// they count anywhere on the line, so that asking for help never runs the
// rest of it; the first of them decides.
UnixRequest FindUnixRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return UnixRequest::Help;
    if (std::strcmp(argv[i], "--version") == 0) return UnixRequest::Version;
  }
  return UnixRequest::None;
}

// One line on standard output, no screen; a line that could not be written
// all is a failure.
int WriteVersion() {
  static const char line[] = "kolv " KOLV_VERSION "\n";
  std::size_t written = 0;
  while (written < sizeof line - 1) {
    ssize_t n = write(STDOUT_FILENO, line + written, sizeof line - 1 - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 1;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // For the shell's completion: names on standard output, no screen, no keys.
  if (argc > 1 && std::strcmp(argv[1], "--complete") == 0) {
    kolv::WriteCompletions(kolv::DefaultHostFiles(), argc > 2 ? argv[2] : "",
                           kolv::HostStandardOutput());
    return 0;
  }

  kolv::SwitchOffBreaks();  // before anything else, for the whole run

  UnixRequest request = FindUnixRequest(argc, argv);
  if (request == UnixRequest::Version) return WriteVersion();

  // The command tail as DOS hands it over: the words after the program's
  // name, joined with one blank each. --help is /H.
  std::string tail = request == UnixRequest::Help ? "/H" : "";
  for (int i = 1; i < argc && request != UnixRequest::Help; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }

  kolv::PlatformSetup setup{};
  setup.commandTail = tail.c_str();
  setup.output = &kolv::HostStandardOutput();
  setup.display = kolv::OpenHostDisplay();
  setup.keys = &kolv::HostKeys();
  setup.files = &kolv::DefaultHostFiles();
  setup.record = kolv::OpenHostRecord();  // after the display: not on the screen's terminal
  setup.heapCapacity = 0;
  setup.unwindOnEnd = false;
  kolv::StartAndRunKolv(setup);
}
