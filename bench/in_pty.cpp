// Runs a command on a pseudo-terminal of 80 columns by 25 rows and answers
// its prompts as a person at the terminal would: what the command draws goes
// through a terminal model (libvterm), and a prompt is answered only once it
// stands on the screen with the cursor right after it and the command waits
// for input (its main thread blocked in read, poll or select, as
// /proc/PID/task/PID/syscall tells; the other threads only where the main
// one waits in another call): a key typed before that may be thrown away as
// type-ahead. A key the command has not taken within 200 ms (nothing on the
// screen changed since) is sent again. Exits with the command's exit code
// and writes one line to standard error:
//
//   in_pty: answered N prompts, re-sent R keys, U us from a key to the next prompt
//
// U is the mean time from a key to the next prompt on the screen with the
// command waiting for its key, over the keys taken without being sent again
// (the first prompt's wait is the command's start, not a key's). With
// --threads the line ends ", at most T threads": the most threads the
// command ran at an answer. A command that sits still for 30 s with no
// prompt of the list on the screen, or keeps a prompt there through 50
// re-sent keys, is ended, its screen written to standard error, and in_pty
// exits 124. With --show, the screen each prompt was answered on is written
// to standard output.
//
//   in_pty [--show] [--threads] [--answer PROMPT KEYS]... [--] COMMAND [ARGS...]

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <dirent.h>
#include <limits.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rows = 25;
constexpr int Columns = 80;
constexpr auto ResendAfter = std::chrono::milliseconds(200);
constexpr auto StillLimit = std::chrono::seconds(30);
constexpr int ResendLimit = 50;
// How soon to look again whether the command waits for input.
constexpr timespec WaitCheckEvery{0, 50'000};

struct Answer {
  std::string Prompt;
  std::string Keys;
};

// The terminal as the command left it, and how often it changed.
struct Terminal {
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  int Master = -1;
  std::uint64_t Changes = 0;
};

int OnChange(Terminal& terminal) {
  ++terminal.Changes;
  return 1;
}

int OnDamage(VTermRect, void* user) { return OnChange(*static_cast<Terminal*>(user)); }
int OnMoveCursor(VTermPos, VTermPos, int, void* user) {
  return OnChange(*static_cast<Terminal*>(user));
}

// What the model answers (a cursor position report, say) goes back to the
// command, as a real terminal's answer would.
void OnOutput(const char* bytes, std::size_t length, void* user) {
  const int master = static_cast<Terminal*>(user)->Master;
  while (length > 0) {
    const ssize_t put = write(master, bytes, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes += put;
    length -= static_cast<std::size_t>(put);
  }
}

// One row's text, blank cells as spaces, non-ASCII characters as '?'.
std::string RowText(const Terminal& terminal, int row) {
  std::string text;
  for (int column = 0; column < Columns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(terminal.Screen, VTermPos{row, column}, &cell);
    const std::uint32_t c = cell.chars[0];
    text += c == 0 ? ' ' : (c < 0x80 ? static_cast<char>(c) : '?');
  }
  return text;
}

// The answer whose prompt ends right before the cursor, or none.
const Answer* PromptShown(const Terminal& terminal, const std::vector<Answer>& answers) {
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal.Vt), &cursor);
  if (cursor.row < 0 || cursor.row >= Rows) return nullptr;
  const std::string row = RowText(terminal, cursor.row);
  for (const Answer& answer : answers) {
    const std::size_t length = answer.Prompt.size();
    if (length <= static_cast<std::size_t>(cursor.col) &&
        row.compare(static_cast<std::size_t>(cursor.col) - length, length, answer.Prompt) == 0)
      return &answer;
  }
  return nullptr;
}

bool InputWaitSyscall(long number) {
  switch (number) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_read:
      return true;
    default:
      return false;
  }
}

// The call the thread `tid` of `pid` is in: its number, -1 while it runs,
// -2 where that cannot be read.
long SyscallOf(pid_t pid, const char* tid) {
  char file[64 + NAME_MAX];
  std::snprintf(file, sizeof file, "/proc/%d/task/%s/syscall", static_cast<int>(pid), tid);
  const int fd = open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -2;
  char text[32];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return -2;
  text[got] = '\0';
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  return end != text ? number : -1;  // else "running"
}

// Whether `pid` is blocked in a call that waits for input. The main thread
// is read first, and alone where it tells: one small read a look, so that the
// driver's own cost stays out of the time it measures. Only where the main
// thread waits in another call are the other threads read; where nothing
// can be told (no /proc), the screen alone decides.
bool WaitsForInput(pid_t pid) {
  char self[16];
  std::snprintf(self, sizeof self, "%d", static_cast<int>(pid));
  const long main = SyscallOf(pid, self);
  if (main >= 0 && InputWaitSyscall(main)) return true;
  if (main == -1) return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(pid));
  DIR* tasks = opendir(path);
  if (tasks == nullptr) return true;
  bool told = main != -2;
  bool waits = false;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.' || std::strcmp(task->d_name, self) == 0) continue;
    const long number = SyscallOf(pid, task->d_name);
    told = told || number != -2;
    waits = waits || (number >= 0 && InputWaitSyscall(number));
  }
  closedir(tasks);
  return waits || !told;
}

// The threads `pid` runs now.
int ThreadsOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(pid));
  DIR* tasks = opendir(path);
  if (tasks == nullptr) return 0;
  int count = 0;
  while (const dirent* task = readdir(tasks)) count += task->d_name[0] != '.';
  closedir(tasks);
  return count;
}

void WriteScreen(const Terminal& terminal, std::FILE* to) {
  for (int row = 0; row < Rows; ++row) std::fprintf(to, "|%s|\n", RowText(terminal, row).c_str());
}

bool SendKeys(int master, const std::string& keys) {
  return write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

// Reads what the command drew until nothing more is there; false once the
// command has closed the terminal.
bool Drain(Terminal& terminal) {
  char bytes[1 << 16];
  for (;;) {
    const ssize_t got = read(terminal.Master, bytes, sizeof bytes);
    if (got > 0) {
      vterm_input_write(terminal.Vt, bytes, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {
      vterm_screen_flush_damage(terminal.Screen);
      return true;
    }
    return false;  // EIO: the command and everything it started ended
  }
}

int WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int Usage() {
  std::fprintf(stderr, "usage: in_pty [--show] [--threads] [--answer PROMPT KEYS]... [--] COMMAND [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Answer> answers;
  bool show = false;
  bool countThreads = false;
  int first = 1;
  while (first < argc) {
    if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    }
    if (std::strcmp(argv[first], "--show") == 0) {
      show = true;
      ++first;
      continue;
    }
    if (std::strcmp(argv[first], "--threads") == 0) {
      countThreads = true;
      ++first;
      continue;
    }
    if (std::strcmp(argv[first], "--answer") != 0) break;
    if (first + 2 >= argc || argv[first + 1][0] == '\0' || argv[first + 2][0] == '\0') return Usage();
    answers.push_back(Answer{argv[first + 1], argv[first + 2]});
    first += 3;
  }
  if (first >= argc) return Usage();

  winsize size{};
  size.ws_row = Rows;
  size.ws_col = Columns;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 2;
  }
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    execvp(argv[first], argv + first);
    std::perror(argv[first]);
    _exit(127);
  }
  signal(SIGPIPE, SIG_IGN);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  Terminal terminal;
  terminal.Master = master;
  terminal.Vt = vterm_new(Rows, Columns);
  vterm_set_utf8(terminal.Vt, 1);
  vterm_output_set_callback(terminal.Vt, &OnOutput, &terminal);
  terminal.Screen = vterm_obtain_screen(terminal.Vt);
  VTermScreenCallbacks callbacks{};
  callbacks.damage = &OnDamage;
  callbacks.movecursor = &OnMoveCursor;
  vterm_screen_set_callbacks(terminal.Screen, &callbacks, &terminal);
  vterm_screen_enable_altscreen(terminal.Screen, 1);
  vterm_screen_reset(terminal.Screen, 1);

  long answered = 0;
  long resent = 0;
  int resentHere = 0;  // for the prompt now waiting
  bool waiting = false;  // a key sent, not yet seen taken
  std::uint64_t changesAtSend = 0;
  Clock::time_point sentAt{};
  Clock::time_point lastOutput = Clock::now();
  bool stuck = false;
  bool promptNotYetRead = false;  // on the screen, the command not yet waiting
  Clock::time_point lastAnswer{};
  Clock::duration keyToPrompt{};  // summed over the keys taken at once
  long keysTimed = 0;
  int mostThreads = 0;
  for (;;) {
    const Clock::time_point now = Clock::now();
    const Clock::time_point wake = waiting ? sentAt + ResendAfter : lastOutput + StillLimit;
    timespec timeout{};
    if (promptNotYetRead) {
      timeout = WaitCheckEvery;
    } else if (wake > now) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now).count();
      timeout = timespec{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
    }
    pollfd fd{master, POLLIN, 0};
    const int ready = ppoll(&fd, 1, &timeout, nullptr);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      if (!Drain(terminal)) break;
      lastOutput = Clock::now();
    }
    // Anything drawn after the key means the command took it and went on.
    if (waiting && terminal.Changes != changesAtSend) waiting = false;
    promptNotYetRead = false;
    if (!waiting) {
      const Answer* answer = PromptShown(terminal, answers);
      if (answer != nullptr && !WaitsForInput(child)) {
        promptNotYetRead = true;
      } else if (answer != nullptr) {
        if (show) WriteScreen(terminal, stdout);
        if (countThreads) mostThreads = std::max(mostThreads, ThreadsOf(child));
        const Clock::time_point at = Clock::now();
        if (answered > 0 && resentHere == 0) {
          keyToPrompt += at - lastAnswer;
          ++keysTimed;
        }
        lastAnswer = at;
        SendKeys(master, answer->Keys);
        ++answered;
        resentHere = 0;
        waiting = true;
        changesAtSend = terminal.Changes;
        sentAt = Clock::now();
      } else if (Clock::now() - lastOutput >= StillLimit) {
        stuck = true;
        break;
      }
    } else if (Clock::now() - sentAt >= ResendAfter) {
      if (++resentHere > ResendLimit) {
        stuck = true;
        break;
      }
      if (const Answer* answer = PromptShown(terminal, answers)) SendKeys(master, answer->Keys);
      ++resent;
      sentAt = Clock::now();
    }
  }
  if (stuck) {
    std::fprintf(stderr, "in_pty: the command is stuck; its screen:\n");
    WriteScreen(terminal, stderr);
    kill(child, SIGKILL);
  }
  const int code = WaitFor(child);
  close(master);
  vterm_free(terminal.Vt);
  // From a key to the next prompt on the screen and read, over the keys
  // taken at once: a key sent again waited 200 ms of the driver's own.
  const double perKey =
      keysTimed > 0 ? std::chrono::duration<double, std::micro>(keyToPrompt).count() / keysTimed : 0.0;
  std::fprintf(stderr, "in_pty: answered %ld prompts, re-sent %ld keys, %.1f us from a key to the next prompt",
               answered, resent, perKey);
  if (countThreads) std::fprintf(stderr, ", at most %d threads", mostThreads);
  std::fputc('\n', stderr);
  return stuck ? 124 : code;
}
