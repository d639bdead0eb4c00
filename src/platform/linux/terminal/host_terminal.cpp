#include "platform/linux/terminal/host_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/owned_descriptor.h"
#include "platform/linux/descriptor_write.h"
#include "platform/linux/terminal/key_decoder.h"
#include "platform/linux/terminal/renderer_thread.h"
#include "platform/linux/terminal/terminal_renderer.h"

namespace kolv {
namespace {

// A terminal whose settings were changed, and what they were before.
struct SavedTerminal {
  int Fd;
  bool Saved;
  termios Attrs;
};

// How long the rest of an escape sequence may take to arrive.
constexpr int EscapeWaitMs = 50;

// Bracketed paste: a terminal that honours it marks a paste, and the decoder
// drops a marked paste whole, so that a pasted text never answers. Off at
// every end: the shell turns it on again at its prompt.
constexpr char PasteMarksOn[] = "\x1b[?2004h";

constexpr char RestoreSequence[] = "\x1b[?2004l\x1b[0m\x1b[?25h";

// The screen is drawn on the terminal's alternate screen, so that the
// shell's lines and scrollback come back as they were at every end.
constexpr char AlternateScreenOn[] = "\x1b[?1049h";
constexpr char AlternateScreenOff[] = "\x1b[?1049l";

// A terminal left reporting the mouse or the focus (by a program that ended
// without switching it off) would type its reports into our questions: X10
// and normal, button-event and any-event tracking, focus events, and the
// UTF-8, SGR and urxvt report forms, all off.
constexpr char ReportsOffSequence[] =
    "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1004l\x1b[?1005l\x1b[?1006l\x1b[?1015l";

void RestoreSaved(const SavedTerminal& saved) {
  if (saved.Saved) tcsetattr(saved.Fd, TCSANOW, &saved.Attrs);
}

// What the program changed of the terminals, and where the screen goes.
struct TerminalState {
  SavedTerminal Keys{-1, false, {}};
  SavedTerminal Display{-1, false, {}};
  // Where the screen goes; -1 for nowhere. A description of its own, not
  // shared with the shell, so that it can be written without blocking.
  int DisplayFd = -1;
  // False when no description of its own could be had: writes may block.
  bool DisplayNonBlocking = false;
  bool DisplayOnStandardOutput = false;

  // Safe in a signal handler.
  void RestoreSettings() const {
    RestoreSaved(Keys);
    RestoreSaved(Display);
  }

  // Keys typed on the screen's terminal during the run and never read would
  // reach the shell once the program ends: dropped. Safe in a signal handler.
  void DiscardUnreadInput() const {
    if (DisplayFd >= 0) tcflush(DisplayFd, TCIFLUSH);
    if (Keys.Saved) tcflush(Keys.Fd, TCIFLUSH);
  }
};

bool Save(SavedTerminal& saved, int fd) {
  if (tcgetattr(fd, &saved.Attrs) != 0) return false;
  saved.Fd = fd;
  saved.Saved = true;
  return true;
}

// The terminal behind `fd` as the terminal itself names it: /dev/tty and
// /dev/console stand for another device, whose number is the one that counts.
// Falls back on the device of the path where the kernel does not say.
bool TerminalDevice(int fd, dev_t& device) {
  if (!isatty(fd)) return false;
  unsigned int real = 0;
  if (ioctl(fd, TIOCGDEV, &real) == 0) {
    device = real;
    return true;
  }
  struct stat st{};
  if (fstat(fd, &st) != 0) return false;
  device = st.st_rdev;
  return true;
}

bool SameTerminal(int a, int b) {
  dev_t deviceA = 0;
  dev_t deviceB = 0;
  return TerminalDevice(a, deviceA) && TerminalDevice(b, deviceB) && deviceA == deviceB;
}

// A descriptor opened while 0, 1 or 2 is closed must not pass for standard
// input or output: moved above them.
int AboveStandard(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const OwnedDescriptor low(fd);
  return fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

// The terminal on `fd` opened anew, non-blocking, as a description of the
// program's own; -1 when it cannot be had. The controlling terminal is open
// to anyone; any other by its name.
int OwnDescription(int fd) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  for (const char* name : {"/dev/tty", static_cast<const char*>(path)}) {
    OwnedDescriptor own(AboveStandard(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)));
    if (own.IsOpen() && SameTerminal(own.Get(), fd)) return own.Release();
  }
  return -1;
}

class HostKeySource;

// The screen is drawn by a renderer thread (renderer_thread.h), which sends
// what the program writes within a frame's interval; the program's thread
// waits for the terminal only before a key read and at exit. At the end the
// renderer stops and the last bytes (the cursor below the windows, the
// terminal's modes, the closing lines) go from the program's thread.
class HostDisplay final : public Display {
 public:
  explicit HostDisplay(TerminalState& state) : state_(state) {}

  // The keys whose terminal is drained at the end.
  void DrainAtEnd(HostKeySource& keys) { keys_ = &keys; }

  void Open(int rows, int columns) {
    // The convention of NO_COLOR: set and not empty, no colour is sent.
    const char* noColour = std::getenv("NO_COLOR");
    renderer_.Open(state_.DisplayFd, state_.DisplayNonBlocking, rows, columns,
                   noColour != nullptr && noColour[0] != '\0');
    Put(AlternateScreenOn);
    Put(ReportsOffSequence);
    Put(PasteMarksOn);
    renderer_.Start();
  }

  void Changed(const CellScreen& screen) override { renderer_.Publish(screen); }

  void Flush(const CellScreen& screen) override { renderer_.Flush(screen); }

  void Beep() override { renderer_.Beep(); }

  void LeaveCursorAt(int row) override {
    renderer_.Stop();
    renderer_.CursorToRow(row);
  }

  void Restore() override;

  bool WriteClosingLines(const std::string& lines) override {
    // The terminal's settings are back; where they do not turn a line feed
    // into a new line, each line ends in both.
    termios now{};
    const bool newLines = tcgetattr(state_.DisplayFd, &now) == 0 && (now.c_oflag & OPOST) != 0 &&
                          (now.c_oflag & ONLCR) != 0;
    std::string bytes;
    for (char c : lines) {
      if (c == '\n' && !newLines) bytes += '\r';
      bytes += c;
    }
    renderer_.Write(bytes);
    if (lines.empty() || renderer_.GoneWith() == 0) return true;
    SayWriteError(renderer_.GoneWith());
    return false;
  }

  bool ShowsStandardOutput() const override { return state_.DisplayOnStandardOutput; }

  // The terminal as it is now shows the work window's inside whole (true
  // when there is no display: nothing is shown anywhere).
  bool ShowsWorkWindow() const {
    if (state_.DisplayFd < 0) return true;
    int rows = 0;
    int columns = 0;
    TerminalSize(state_.DisplayFd, rows, columns);
    return ViewHoldsWorkWindow(rows, columns);
  }

  // From the SIGWINCH handler.
  void Resized() { renderer_.Resized(); }

  // In a signal handler that ends the process: the last frame drawn.
  void DrawLastFrameOnSignal() { renderer_.DrawLastFrameOnSignal(); }

  // In a signal handler: bracketed paste off, SGR reset, the cursor shown
  // and the alternate screen left.
  void RestoreOnSignal() {
    static constexpr char bytes[] = "\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?1049l";
    static_assert(sizeof bytes == sizeof RestoreSequence + sizeof AlternateScreenOff - 1);
    renderer_.SendOnSignal(bytes);
  }

 private:
  // Before the renderer starts or once it has stopped.
  void Put(const char* bytes) { renderer_.Write(bytes); }

  TerminalState& state_;
  HostKeySource* keys_ = nullptr;
  RendererThread renderer_;
};

// Room for what one read can decode to: up to three codes per byte.
constexpr int ReadSize = 64;

class HostKeySource final : public KeySource {
 public:
  HostKeySource(TerminalState& state, const HostDisplay& display)
      : state_(state), display_(display) {}

  void Open() {
    terminal_ = isatty(STDIN_FILENO);
    StartKeyDecoder(decoder_);
    // Raw mode only with a display open: its Restore is what runs at every exit.
    if (!terminal_ || state_.DisplayFd < 0 || !Save(state_.Keys, STDIN_FILENO)) return;
    termios raw = state_.Keys.Attrs;
    cfmakeraw(&raw);
    raw.c_iflag |= IGNBRK;  // a break is no NUL key
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }

  void DiscardTypedKeys() override {
    if (!terminal_ || ended_) return;
    // Read through the decoder, never flushed unseen: a paste whose start
    // marker were thrown away would have its text read as keys.
    DropInput(0);
    DiscardKeyInput(decoder_);
    next_ = 0;
    count_ = 0;
  }

  // At an end that is no signal's, on the terminal in raw mode: what comes
  // until the input is quiet for an escape's wait is read and dropped, so
  // that a paste under way is taken whole and never reaches the shell
  // without its start marker. False where the keys' terminal was not read.
  bool DrainAtEnd() {
    if (!terminal_ || !state_.Keys.Saved || ended_) return false;
    if (!drained_) DropInput(EscapeWaitMs);
    drained_ = true;
    return true;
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

  // Reads the input through the decoder and drops its keys, until no byte
  // comes within `quietMs` (0: until nothing is pending; once a paste has
  // ended, an escape's wait). Standard input stays blocking: its open file
  // is the shell's too.
  void DropInput(int quietMs);

  // Decodes `count` bytes and drops their keys; true when one of them
  // ended a paste.
  bool DropBytes(const std::uint8_t* bytes, ssize_t count);

  TerminalState& state_;
  const HostDisplay& display_;
  bool terminal_ = false;
  bool ended_ = false;
  bool drained_ = false;
  KeyDecoder decoder_{};
  std::uint8_t codes_[ReadSize * 3 + 3] = {};
  int next_ = 0;
  int count_ = 0;
};

void HostKeySource::Fill() {
  // Only an ESC that may stand alone is timed; a sequence begun waits for its rest.
  const bool sequence = terminal_ && KeyDecoderAwaitsEscape(decoder_);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&input, 1, sequence ? EscapeWaitMs : -1);
  if (ready < 0) {
    if (errno != EINTR) ended_ = true;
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
    if (!terminal_) {
      codes_[count_++] = bytes[i];
      continue;
    }
    const KeyCodes codes = DecodeKeyByte(decoder_, bytes[i]);
    Push(codes);
    if (codes.PasteEnded) {
      // The end marker may have been the pasted text's own: what comes
      // before the input is quiet is the same paste, and answers nothing.
      DropBytes(bytes + i + 1, got - i - 1);
      DropInput(EscapeWaitMs);
      DiscardKeyInput(decoder_);
      break;
    }
  }
  if (terminal_ && !display_.ShowsWorkWindow()) {
    // Typed while what is asked about cannot all be seen: dropped whole, as
    // type-ahead is, so that nothing unseen is answered.
    next_ = 0;
    count_ = 0;
  }
}

void HostKeySource::DropInput(int quietMs) {
  std::uint8_t bytes[ReadSize];
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, quietMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      ended_ = true;  // the terminal has gone away
      return;
    }
    // After a paste's end the rest of it may still be coming, as in Fill.
    if (DropBytes(bytes, got)) quietMs = EscapeWaitMs;
  }
}

bool HostKeySource::DropBytes(const std::uint8_t* bytes, ssize_t count) {
  bool pasteEnded = false;
  for (ssize_t i = 0; i < count; ++i) pasteEnded |= DecodeKeyByte(decoder_, bytes[i]).PasteEnded;
  return pasteEnded;
}

void HostDisplay::Restore() {
  renderer_.Stop();
  // Before the settings go back: the drain reads the terminal raw.
  const bool drained = keys_ != nullptr && keys_->DrainAtEnd();
  state_.RestoreSettings();
  Put(RestoreSequence);
  Put(AlternateScreenOff);
  // A terminal the keys were not read from has its typing dropped unread.
  if (state_.DisplayFd >= 0 && !(drained && SameTerminal(state_.DisplayFd, STDIN_FILENO)))
    tcflush(state_.DisplayFd, TCIFLUSH);
  if (state_.Keys.Saved && !drained) tcflush(state_.Keys.Fd, TCIFLUSH);
}

class HostOutput final : public StandardOutput {
 public:
  void Write(const char* text, std::size_t length) override {
    // Written whole unless it fails (a pipe closed, a file that cannot
    // grow), which leaves nothing more to do.
    WriteAll(text, length, [](const char* bytes, std::size_t count) {
      return WriteSome(STDOUT_FILENO, bytes, count);
    });
  }
};

// TERM as the refusal names it where it cannot show the screen ("TERM=dumb",
// "TERM unset", "TERM empty"); empty where it names a terminal that can.
// The screen needs cursor moves, which a dumb terminal has none of.
std::string TermName() {
  const char* term = std::getenv("TERM");
  if (term == nullptr) return "TERM unset";
  if (term[0] == '\0') return "TERM empty";
  if (std::strcmp(term, "dumb") == 0) return "TERM=dumb";
  return std::string();
}

// The terminal's whole state for the run: the display, the keys, standard
// output and what was changed of the terminals.
class HostTerminal {
 public:
  HostTerminal() { display_.DrainAtEnd(keys_); }

  Display* OpenDisplay();

  bool IsScreenTerminal(int fd) const {
    return state_.DisplayFd >= 0 && SameTerminal(fd, state_.DisplayFd);
  }

  KeySource& Keys() {
    if (!keysOpen_) {
      keysOpen_ = true;
      keys_.Open();
    }
    return keys_;
  }

  StandardOutput& Output() { return output_; }

  // From the SIGWINCH handler.
  void Resized() { display_.Resized(); }

  // In a signal handler that ends the process.
  void DrawLastFrameOnSignal() {
    if (state_.DisplayFd >= 0) display_.DrawLastFrameOnSignal();
  }

  // In a signal handler that ends the process; again does no harm.
  void RestoreOnSignal() {
    state_.RestoreSettings();
    if (state_.DisplayFd >= 0) display_.RestoreOnSignal();
    state_.DiscardUnreadInput();
  }

 private:
  TerminalState state_;
  HostDisplay display_{state_};
  HostKeySource keys_{state_, display_};
  HostOutput output_;
  bool keysOpen_ = false;
};

// The one terminal of the process. Of static storage, built before main, so
// that the signal handlers reach it whenever they come without building
// anything.
HostTerminal terminal;

void OnResize(int) { terminal.Resized(); }

Display* HostTerminal::OpenDisplay() {
  if (state_.DisplayFd >= 0) return &display_;
  int fd = STDOUT_FILENO;
  if (isatty(fd)) {
    state_.DisplayFd = OwnDescription(fd);
    state_.DisplayNonBlocking = state_.DisplayFd >= 0;
    if (!state_.DisplayNonBlocking) state_.DisplayFd = fd;
    state_.DisplayOnStandardOutput = true;
  } else {
    OwnedDescriptor tty(AboveStandard(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)));
    if (!tty.IsOpen() || !isatty(tty.Get())) return nullptr;
    fd = tty.Release();
    state_.DisplayFd = fd;
    state_.DisplayNonBlocking = true;
  }

  int rows = 0;
  int columns = 0;
  TerminalSize(fd, rows, columns);
  display_.Open(rows, columns);

  struct sigaction action{};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);

  // Keys typed on the screen's terminal while they are read elsewhere would
  // be echoed over the screen.
  if (!SameTerminal(STDIN_FILENO, fd) && Save(state_.Display, fd)) {
    termios quiet = state_.Display.Attrs;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd, TCSANOW, &quiet);
  }
  return &display_;
}

}  // namespace

std::string ScreenTerminalRefusal() {
  int fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1;
  const OwnedDescriptor opened(fd < 0 ? open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1);
  if (opened.IsOpen() && isatty(opened.Get())) fd = opened.Get();
  std::string refusal;
  const std::string name = fd >= 0 ? TermName() : std::string();
  if (!name.empty()) {
    refusal = "kolv: this terminal cannot show the screen (" + name + ")";
  } else if (fd >= 0) {
    int rows = 0;
    int columns = 0;
    TerminalSize(fd, rows, columns);
    if (!ViewHoldsWorkWindow(rows, columns)) refusal = TooSmallRefusal(rows, columns);
  }
  return refusal;
}

Display* OpenHostDisplay() { return terminal.OpenDisplay(); }

bool IsScreenTerminal(int fd) { return terminal.IsScreenTerminal(fd); }

KeySource& HostKeys() { return terminal.Keys(); }

StandardOutput& HostStandardOutput() { return terminal.Output(); }

void DrawLastFrameOnSignal() { terminal.DrawLastFrameOnSignal(); }

void RestoreHostTerminals() { terminal.RestoreOnSignal(); }

}  // namespace kolv
