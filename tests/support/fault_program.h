#pragma once
// The built program under a pseudo-terminal for fault scenarios: keys from
// the terminal, from /dev/null or from a pipe that ends, an address-space
// limit, an unprivileged user, signals sent while it runs; afterwards its
// exit status, CPU time, every byte it wrote and the terminal settings.
// Waits poll until the screen matches or a deadline passes; nothing sleeps.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "support/pty_harness.h"

namespace kolv {

enum class KeyInput {
  Terminal,  // standard input is the terminal the screen is drawn on
  DevNull,   // standard input is /dev/null
  Pipe,      // standard input is a pipe holding `pipedKeys`, then its end
  Closed,    // no standard input at all: descriptor 0 is not open
};

struct FaultLaunch {
  std::string workingDirectory;
  std::vector<std::string> arguments;
  KeyInput input = KeyInput::Terminal;
  std::string pipedKeys;
  std::size_t addressSpace = 0;  // RLIMIT_AS of the program in bytes; 0: no limit
  bool unprivileged = false;     // run as UnprivilegedId (only possible as root)
  std::string outputFile;        // standard output to this file; "" for the terminal
};

// The user and group an unprivileged run takes (nobody, nogroup).
constexpr uid_t UnprivilegedId = 65534;

class FaultProgram {
 public:
  static constexpr std::chrono::milliseconds DefaultLimit{20000};

  explicit FaultProgram(const FaultLaunch& launch);
  ~FaultProgram();
  FaultProgram(const FaultProgram&) = delete;
  FaultProgram& operator=(const FaultProgram&) = delete;

  // Empty when the program started; else why not.
  const std::string& StartError() const { return startError_; }

  // Bytes typed on the terminal (KeyInput::Terminal).
  void SendKeys(const std::string& bytes);
  void Signal(int signal);

  // Reads the program's output into the terminal until `ready` holds or the
  // limit passes (or the program ended without it holding).
  bool WaitUntil(const std::function<bool(const TerminalModel&)>& ready,
                 std::chrono::milliseconds limit = DefaultLimit);
  // True when the program ended within the limit; its output is all read.
  bool WaitForExit(std::chrono::milliseconds limit = DefaultLimit);

  bool Exited() const { return exited_; }
  // The exit code, or -1 when the program did not end by exiting.
  int ExitCode() const;
  // The signal that ended the program, 0 for none.
  int TermSignal() const;
  // User and system CPU time the program used, once it has ended.
  double CpuSeconds() const { return cpuSeconds_; }

  const TerminalModel& Screen() const { return terminal_; }
  // Every byte the program wrote to the terminal (screen and standard output).
  const std::string& Output() const { return output_; }
  // The terminal settings now are those before the program started.
  bool TerminalSettingsRestored() const;

 private:
  void Pump(int waitMs);
  void CheckExit();

  TerminalModel terminal_;
  std::string startError_;
  std::string output_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the settings can be read after the end
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  double cpuSeconds_ = 0;
  termios before_{};
};

// Checks the bytes sent to a terminal: only the renderer's own sequences
// (cursor moves, SGR, cursor shown or hidden, one clear) and well-formed
// UTF-8 of printable characters; no other control byte, no C1 control, no
// other escape sequence. Gives "" when they pass, else where and why not.
std::string TerminalBytesProblem(const std::string& bytes);

}  // namespace kolv
