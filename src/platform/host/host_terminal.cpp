#include "platform/host/host_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/host/key_decoder.h"
#include "platform/host/terminal_renderer.h"

namespace kolv {
namespace {

// A terminal whose settings were changed, and what they were before.
struct SavedTerminal {
  int Fd;
  bool Saved;
  termios Attrs;
};

SavedTerminal savedKeys{-1, false, {}};
SavedTerminal savedDisplay{-1, false, {}};

// Where the screen goes; -1 for nowhere.
int displayFd = -1;
volatile sig_atomic_t resized = 0;

// At most one frame per this many nanoseconds while output comes in bursts.
constexpr long long FrameInterval = 30'000'000;
// How long the rest of an escape sequence may take to arrive.
constexpr int EscapeWaitMs = 50;

constexpr char RestoreSequence[] = "\x1b[0m\x1b[?25h";

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // a terminal or file gone away: nothing more can be shown
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void RestoreSaved(const SavedTerminal& saved) {
  if (saved.Saved) tcsetattr(saved.Fd, TCSANOW, &saved.Attrs);
}

bool Save(SavedTerminal& saved, int fd) {
  if (tcgetattr(fd, &saved.Attrs) != 0) return false;
  saved.Fd = fd;
  saved.Saved = true;
  return true;
}

long long Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  const bool known = ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  rows = known ? size.ws_row : ScreenRows;
  columns = known ? size.ws_col : ScreenColumns;
}

bool SameTerminal(int a, int b) {
  struct stat statA{};
  struct stat statB{};
  return isatty(a) && isatty(b) && fstat(a, &statA) == 0 && fstat(b, &statB) == 0 &&
         statA.st_rdev == statB.st_rdev;
}

void OnResize(int) { resized = 1; }

class HostDisplay final : public Display {
 public:
  void Open(int rows, int columns) {
    StartFrame(frame_, rows, columns);
    // A larger terminal would keep old text around the screen: cleared once.
    clearFirst_ = rows > ScreenRows || columns > ScreenColumns;
    bytes_.reserve(64 * 1024);
  }

  void Changed(const CellScreen& screen) override {
    last_ = &screen;
    if (Now() - lastDrawn_ >= FrameInterval) Draw(screen);
  }

  void Flush(const CellScreen& screen) override {
    last_ = &screen;
    Draw(screen);
  }

  void Beep() override { WriteAll(displayFd, "\a", 1); }

  void Restore() override { RestoreHostTerminals(); }

  // The terminal was resized while waiting for a key: drawn again at once.
  void RepaintIfResized() {
    if (resized && last_ != nullptr) Draw(*last_);
  }

 private:
  void Draw(const CellScreen& screen) {
    // SIGTERM and SIGHUP draw the last frame themselves: held off while this
    // one is built and sent.
    sigset_t ends;
    sigset_t before;
    sigemptyset(&ends);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGHUP);
    sigprocmask(SIG_BLOCK, &ends, &before);
    if (resized) {
      resized = 0;
      int rows = 0;
      int columns = 0;
      TerminalSize(displayFd, rows, columns);
      StartFrame(frame_, rows, columns);
    }
    bytes_.clear();
    if (clearFirst_) {
      bytes_ += "\x1b[0m\x1b[2J";
      clearFirst_ = false;
    }
    BuildFrame(frame_, screen, bytes_);
    if (!bytes_.empty()) WriteAll(displayFd, bytes_.data(), bytes_.size());
    lastDrawn_ = Now();
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  TerminalFrame frame_{};
  std::string bytes_;
  bool clearFirst_ = false;
  long long lastDrawn_ = 0;
  const CellScreen* last_ = nullptr;
};

// Room for what one read can decode to: up to three codes per byte.
constexpr int ReadSize = 64;

class HostKeySource final : public KeySource {
 public:
  void Open() {
    terminal_ = isatty(STDIN_FILENO);
    StartKeyDecoder(decoder_);
    // Raw mode only with a display open: its Restore is what runs at every exit.
    if (!terminal_ || displayFd < 0 || !Save(savedKeys, STDIN_FILENO)) return;
    termios raw = savedKeys.Attrs;
    cfmakeraw(&raw);
    raw.c_iflag |= IGNBRK;  // a break is no NUL key
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }

  bool ReadKey(std::uint8_t& code) override {
    while (next_ == count_) {
      if (ended_) return false;
      next_ = 0;
      count_ = 0;
      Fill();
    }
    code = codes_[next_++];
    return true;
  }

 private:
  void Push(const KeyCodes& codes) {
    for (int i = 0; i < codes.Count; ++i) codes_[count_++] = codes.Codes[i];
  }

  void Fill();

  bool terminal_ = false;
  bool ended_ = false;
  KeyDecoder decoder_{};
  std::uint8_t codes_[ReadSize * 3 + 3] = {};
  int next_ = 0;
  int count_ = 0;
};

HostDisplay hostDisplay;
HostKeySource hostKeys;
bool keysOpen = false;

void HostKeySource::Fill() {
  const bool sequence = terminal_ && KeyDecoderPending(decoder_);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&input, 1, sequence ? EscapeWaitMs : -1);
  if (ready < 0) {
    if (errno != EINTR) {
      ended_ = true;
      return;
    }
    if (displayFd >= 0) hostDisplay.RepaintIfResized();
    return;
  }
  if (ready == 0) {
    Push(EndKeyWait(decoder_));
    return;
  }
  std::uint8_t bytes[ReadSize];
  const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    // End of input, or a terminal that has gone away.
    ended_ = true;
    if (terminal_) Push(EndKeyWait(decoder_));
    return;
  }
  for (ssize_t i = 0; i < got; ++i) {
    if (terminal_) {
      Push(DecodeKeyByte(decoder_, bytes[i]));
    } else {
      codes_[count_++] = bytes[i];
    }
  }
}

class HostOutput final : public StandardOutput {
 public:
  void Write(const char* text, std::size_t length) override {
    WriteAll(STDOUT_FILENO, text, length);
  }
};

HostOutput hostOutput;

}  // namespace

Display* OpenHostDisplay() {
  if (displayFd >= 0) return &hostDisplay;
  int fd = STDOUT_FILENO;
  if (!isatty(fd)) {
    fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (!isatty(fd)) {
      close(fd);
      return nullptr;
    }
  }
  displayFd = fd;

  int rows = 0;
  int columns = 0;
  TerminalSize(fd, rows, columns);
  hostDisplay.Open(rows, columns);

  struct sigaction action{};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);

  // Keys typed on the screen's terminal while they are read elsewhere would
  // be echoed over the screen.
  if (!SameTerminal(STDIN_FILENO, fd) && Save(savedDisplay, fd)) {
    termios quiet = savedDisplay.Attrs;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd, TCSANOW, &quiet);
  }
  return &hostDisplay;
}

KeySource& HostKeys() {
  if (!keysOpen) {
    keysOpen = true;
    hostKeys.Open();
  }
  return hostKeys;
}

StandardOutput& HostStandardOutput() { return hostOutput; }

void RestoreHostTerminals() {
  if (displayFd >= 0) WriteAll(displayFd, RestoreSequence, sizeof RestoreSequence - 1);
  RestoreSaved(savedKeys);
  RestoreSaved(savedDisplay);
}

}  // namespace kolv
