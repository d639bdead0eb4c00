/*
 * Starts the built program on a 25 by 80 pseudo-terminal and follows it from the parent process.
 * The constructor forks, and the child goes through StartChild to the exec. From then on output
 * moves only while a wait runs: it alternates Pump, which copies bytes to the log and the terminal
 * model, with CheckExit, which collects the exit status once. The parent keeps both ends of the
 * terminal open until destruction, so late output and settings stay readable.
 */
#include "support/fault_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace kolv {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no timeout at all.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// In the child, between fork and exec: only system calls.
[[noreturn]] void StartChild(const FaultLaunch& launch, int slave, int pipeRead, char* const* argv,
                             const char* binary) {
  // Makes the slave side the child's controlling terminal and its descriptors 0, 1 and 2, so the
  // redirections come after it. Status 126 means a step here failed, 127 that the exec did.
  if (login_tty(slave) != 0) _exit(126);
  if (launch.input == KeyInput::DevNull) {
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0) _exit(126);
    close(null);
  } else if (launch.input == KeyInput::Pipe) {
    if (dup2(pipeRead, STDIN_FILENO) < 0) _exit(126);
    close(pipeRead);
  } else if (launch.input == KeyInput::Closed) {
    close(STDIN_FILENO);
  }
  // Opened before the chdir, so a relative name counts from the parent's directory.
  if (!launch.outputFile.empty()) {
    int file = open(launch.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(126);
    close(file);
  }
  if (chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
  if (launch.addressSpace != 0) {
    rlimit limit{launch.addressSpace, launch.addressSpace};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
  }
  if (launch.unprivileged) {
    // The user goes last: once setuid has given up root, the two group calls would be refused.
    if (setgroups(0, nullptr) != 0 || setgid(UnprivilegedId) != 0 || setuid(UnprivilegedId) != 0)
      _exit(126);
  }
  execv(binary, argv);
  _exit(127);
}

// Length of the escape sequence at `at` when it is one the renderer sends, else 0.
std::size_t RendererSequence(const std::string& bytes, std::size_t at) {
  static const char* const fixed[] = {"\x1b[0m", "\x1b[?25l", "\x1b[?25h", "\x1b[2J"};
  for (const char* sequence : fixed) {
    std::size_t length = std::strlen(sequence);
    if (bytes.compare(at, length, sequence) == 0) return length;
  }
  if (bytes.compare(at, 2, "\x1b[") != 0) return 0;
  // CSI n;n H (a move) or CSI 0;n;n m (colours).
  std::size_t i = at + 2;
  // For ESC[12;40H this counts two numbers, stops on the H and gives 8. An empty number or a
  // fourth digit in a row ends in 0.
  int numbers = 0;
  for (;;) {
    std::size_t digits = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && digits < 3) ++i, ++digits;
    if (digits == 0) return 0;
    ++numbers;
    if (i < bytes.size() && bytes[i] == ';') {
      ++i;
      continue;
    }
    break;
  }
  if (i >= bytes.size()) return 0;
  if (bytes[i] == 'H' && numbers == 2) return i + 1 - at;
  if (bytes[i] == 'm' && numbers == 3 && bytes[at + 2] == '0' && bytes[at + 3] == ';')
    return i + 1 - at;
  return 0;
}

// Length of the well-formed UTF-8 character at `at` that is no control
// (C0, DEL or C1), else 0.
std::size_t PrintableCharacter(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char first = byte(at);
  if (first >= 0x20 && first < 0x7F) return 1;
  std::size_t length = 0;
  char32_t point = 0;
  // Leads C0 and C1 could start only overlong forms, and F5 upward lies beyond U+10FFFF.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    point = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    point = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    point = first & 0x07;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // E2 94 80 goes from 2 to 0x94 to 0x2500.
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  const bool c1 = point >= 0x80 && point <= 0x9F;
  if (overlong || surrogate || c1 || point > 0x10FFFF) return 0;
  return length;
}

}  // namespace

// A failure here leaves its reason in startError_ and pid_ at -1, which the waits and Signal check
// first. A failure in the child shows up only as its exit code.
FaultProgram::FaultProgram(const FaultLaunch& launch) : terminal_(25, 80) {
  const std::string binary = KolvBinary();
  if (access(binary.c_str(), X_OK) != 0) {
    startError_ = "no program at " + binary;
    return;
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    startError_ = std::string("openpty: ") + std::strerror(errno);
    return;
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &before_);

  int pipeEnds[2] = {-1, -1};
  if (launch.input == KeyInput::Pipe && pipe2(pipeEnds, O_CLOEXEC) != 0) {
    startError_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  if (pipeEnds[0] >= 0) fcntl(pipeEnds[0], F_SETFD, 0);  // the child's standard input

  // Built before the fork because the child must not allocate; the pointers stay valid as binary
  // and launch outlive the exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& argument : launch.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) {
    startError_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  if (pid_ == 0) {
    close(master_);
    // The reader meets the end of input only when no write end is left open, this copy included.
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    StartChild(launch, slave_, pipeEnds[0], argv.data(), binary.c_str());
  }
  if (launch.input == KeyInput::Pipe) {
    close(pipeEnds[0]);
    // Small enough for the pipe's buffer: written whole, then the end of input.
    std::size_t sent = 0;
    while (sent < launch.pipedKeys.size()) {
      ssize_t n = write(pipeEnds[1], launch.pipedKeys.data() + sent, launch.pipedKeys.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    close(pipeEnds[1]);
  }
}

// Once collected, the process number may belong to another process, so only an uncollected child
// is killed. SIGKILL cannot be caught, and waitpid leaves no zombie.
FaultProgram::~FaultProgram() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// Bytes written to the master side arrive as terminal input. An error drops the rest silently.
void FaultProgram::SendKeys(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void FaultProgram::Signal(int signal) {
  if (pid_ > 0 && !exited_) kill(pid_, signal);
}

// Only the first poll may wait; after a read the rest is taken without waiting.
void FaultProgram::Pump(int waitMs) {
  if (master_ < 0) return;
  char buffer[8192];
  pollfd fd{master_, POLLIN, 0};
  int wait = waitMs;
  while (poll(&fd, 1, wait) > 0 && (fd.revents & POLLIN) != 0) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
    terminal_.Feed(buffer, static_cast<std::size_t>(n));
    wait = 0;
  }
}

// The last Pump comes after the exit is seen, so nothing written between an earlier read and the
// end is lost.
void FaultProgram::CheckExit() {
  if (pid_ <= 0 || exited_) return;
  rusage usage{};
  if (wait4(pid_, &status_, WNOHANG, &usage) == pid_) {
    exited_ = true;
    // User time of 1 s and 250000 us with system time of 0 s and 500000 us gives 1.75.
    cpuSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    Pump(0);  // what it wrote before it ended
  }
}

// The condition is tried before the deadline, so a zero limit still tests once, and it is tried
// again on the final screen when the program has ended.
bool FaultProgram::WaitUntil(const std::function<bool(const TerminalModel&)>& ready,
                             std::chrono::milliseconds limit) {
  if (pid_ <= 0) return false;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    Pump(0);
    if (ready(terminal_)) return true;
    CheckExit();
    if (exited_) return ready(terminal_);
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    // Short slices, because the exit does not wake poll while the parent holds the slave side.
    Pump(left < 10 ? left : 10);
  }
}

// Pumping goes on while waiting, or a program that fills the terminal's buffer would block and not
// end.
bool FaultProgram::WaitForExit(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return false;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    CheckExit();
    if (exited_) return true;
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    Pump(left < 10 ? left : 10);
  }
}

// Also -1 for a program still running or never started.
int FaultProgram::ExitCode() const {
  return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int FaultProgram::TermSignal() const {
  return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

bool FaultProgram::TerminalSettingsRestored() const {
  termios now{};
  if (slave_ < 0 || tcgetattr(slave_, &now) != 0) return false;
  return SameSettings(before_, now);
}

// The letter A followed by BEL gives "byte 1: 07 ". Line feeds and carriage returns fail as well,
// being controls.
std::string TerminalBytesProblem(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t length = bytes[at] == '\x1b' ? RendererSequence(bytes, at) : PrintableCharacter(bytes, at);
    if (length == 0) {
      std::string near;
      for (std::size_t i = at; i < bytes.size() && i < at + 12; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(bytes[i]));
        near += hex;
      }
      return "byte " + std::to_string(at) + ": " + near;
    }
    at += length;
  }
  return "";
}

}  // namespace kolv
