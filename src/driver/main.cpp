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

// One line, no screen; false when it could not be written all.
bool WriteLine(int fd, const char* line, std::size_t length) {
  std::size_t written = 0;
  while (written < length) {
    ssize_t n = write(fd, line + written, length - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

int WriteVersion() {
  static const char line[] = "kolv " KOLV_VERSION "\n";
  return WriteLine(STDOUT_FILENO, line, sizeof line - 1) ? 0 : 1;
}

// The one tuning word, --read-ahead=N (N from 0 to 8): the threads that read
// directories ahead of a walk. Taken out of the words, so that it is never
// part of the command tail; its last writing counts. False when a word of
// that name holds no such number.
bool TakeReadAhead(int& argc, char** argv, int& threads) {
  static const char word[] = "--read-ahead=";
  int kept = 1;
  bool good = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], word, sizeof word - 1) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const char* number = argv[i] + sizeof word - 1;
    if (number[0] >= '0' && number[0] <= '8' && number[1] == '\0')
      threads = number[0] - '0';
    else
      good = false;
  }
  argc = kept;
  argv[argc] = nullptr;
  return good;
}

}  // namespace

int main(int argc, char** argv) {
  int readAhead = -1;
  if (!TakeReadAhead(argc, argv, readAhead)) {
    static const char line[] = "kolv: --read-ahead takes a number from 0 to 8\n";
    WriteLine(STDERR_FILENO, line, sizeof line - 1);
    return 2;
  }
  if (readAhead >= 0) kolv::SetReadAheadThreads(readAhead);

  // For the shell's completion: names on standard output, no screen, no keys.
  if (argc > 1 && std::strcmp(argv[1], "--complete") == 0) {
    kolv::WriteCompletions(kolv::DefaultHostFiles(), argc > 2 ? argv[2] : "",
                           kolv::HostStandardOutput());
    return 0;
  }

  kolv::SwitchOffBreaks();  // before anything else, for the whole run

  UnixRequest request = FindUnixRequest(argc, argv);
  if (request == UnixRequest::Version) return WriteVersion();

  const std::string refusal = kolv::ScreenTerminalRefusal();
  if (!refusal.empty()) {
    WriteLine(STDERR_FILENO, (refusal + "\n").c_str(), refusal.size() + 1);
    return 1;
  }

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
