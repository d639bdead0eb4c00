/*
 * Runs a program under a pseudo-terminal and interprets its output with libvterm, so that tests
 * can ask for text, colours and the cursor. The PtyProgram constructor prepares the descriptors
 * and forks; StartChild turns the child into the program. From then on output arrives through
 * Pump, which appends it to output_ and feeds the terminal models. The waits alternate Pump,
 * CheckExit and a look at /proc until a deadline, so the program does not stall on a full terminal
 * meanwhile. Sending keys raises readTarget_, which later waits compare with the program's read
 * count.
 */
#include "support/pty_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kolv {
namespace {

// DOS colour order (blue first) and ANSI order (red first) swap bits 0 and 2.
constexpr int ColourOrderSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendUtf8(char32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    // For example U+2591 becomes E2 96 91: 0x2591 >> 12 is 2, the middle six bits are 0x16 and the
    // low six 0x11.
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time as no limit. Fractions are cut, so with less
// than a millisecond left the deadline already counts as passed.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Compares field by field and not the whole struct, so that padding bytes and fields left out here
// cannot make equal settings differ.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Syscalls a process blocks in while it waits for its input.
bool InputWaitSyscall(long number) {
  // Some architectures have no poll or select syscall, and their C library uses ppoll and pselect6
  // instead; hence the conditional cases.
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

// Syscalls a process blocks in while its output waits.
bool OutputWaitSyscall(long number) {
  switch (number) {
    case SYS_write:
    case SYS_writev:
    case SYS_futex:  // waiting for its renderer thread to send a frame
      return true;
    default:
      // The polling calls can also wait for room to write; a read cannot.
      return InputWaitSyscall(number) && number != SYS_read;
  }
}

// A run on the terminal alone, as most tests start it.
PtyLaunch TerminalLaunch(const std::string& workingDirectory,
                         const std::vector<std::string>& arguments, int rows, int columns,
                         const std::string& binary) {
  PtyLaunch launch;
  launch.workingDirectory = workingDirectory;
  launch.arguments = arguments;
  launch.rows = rows;
  launch.columns = columns;
  launch.binary = binary;
  return launch;
}

// Writes all of `bytes` unless the descriptor fails.
void WriteAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
    // An interrupted write is repeated, and a partial one goes on from `sent`. On another failure
    // the rest is dropped without a report to the caller.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// In the child, between fork and exec.
[[noreturn]] void StartChild(const PtyLaunch& launch, int slave, int pipeRead, int outputPipe,
                             int errorPipe, char* const* argv) {
  // Starts a new session with the slave as controlling terminal and as descriptors 0 to 2, so the
  // redirections have to come after it. A failed step ends the child with 126, which the parent
  // sees as the exit code; _exit skips the exit handlers and buffers inherited from the test
  // process.
  if (login_tty(slave) != 0) _exit(126);
  if (launch.input == KeyInput::DevNull) {
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0) _exit(126);
    close(null);
  } else if (launch.input == KeyInput::Pipe) {
    if (dup2(pipeRead, STDIN_FILENO) < 0) _exit(126);
    close(pipeRead);
  } else if (launch.input == KeyInput::Closed) {
    // An open further down may get descriptor 0 for a moment; the close after its dup2 frees it
    // again.
    close(STDIN_FILENO);
  }
  // The pipe's own descriptor is closed on exec, but the copy dup2 makes is not, so the program
  // keeps just standard output.
  if (outputPipe >= 0 && dup2(outputPipe, STDOUT_FILENO) < 0) _exit(126);
  if (!launch.outputFile.empty()) {
    const int file = open(launch.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(126);
    close(file);
  }
  if (!launch.errorFile.empty()) {
    const int file = open(launch.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || dup2(file, STDERR_FILENO) < 0) _exit(126);
    close(file);
  }
  if (errorPipe >= 0 && dup2(errorPipe, STDERR_FILENO) < 0) _exit(126);
  if (launch.errorThroughDevTty) {
    // Opening the terminal anew gives standard error its own open file description, so status
    // flags set on it, such as O_NONBLOCK, do not reach standard input and output.
    const int tty = open("/dev/tty", O_WRONLY);
    if (tty < 0 || dup2(tty, STDERR_FILENO) < 0) _exit(126);
    close(tty);
  }
  // Comes after the files are opened, so relative output and error file names are taken from the
  // test's directory and not from the program's.
  if (chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
  // Signals that end the program with a core dump leave none in the tree.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (launch.addressSpace != 0) {
    const rlimit limit{launch.addressSpace, launch.addressSpace};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
  }
  if (launch.openFiles != 0) {
    // As from a shell: nothing but the standard three is open, so the limit
    // leaves the program what it says.
    close_range(3, ~0U, 0);
    const rlimit limit{launch.openFiles, launch.openFiles};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
  }
  // Groups first and the user last: once setuid has given up root, the other two calls would be
  // refused.
  if (launch.unprivileged) {
    if (setgroups(0, nullptr) != 0 || setgid(UnprivilegedId) != 0 || setuid(UnprivilegedId) != 0)
      _exit(126);
  }
  setenv("TERM", "xterm-256color", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  // Applied after the defaults, so an entry can override TERM or bring LINES back. "A=b=c" sets A
  // to "b=c", "A=" sets it empty, and "A" alone removes it.
  for (const std::string& entry : launch.environment) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos)
      unsetenv(entry.c_str());
    else
      setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
  }
  // The binary is a path and is run as it stands; the first word of runUnder may be a bare command
  // name, which execvp looks up in PATH.
  if (launch.runUnder.empty())
    execv(launch.binary.c_str(), argv);
  else
    execvp(argv[0], argv);
  // Reached only when the exec failed; 127 keeps that apart from the 126 of a failed set-up step.
  _exit(127);
}

}  // namespace

TerminalModel::TerminalModel(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer to this table and does not copy it, so the table is static and
  // shared by the models.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &TerminalModel::OnTermProp;
    c.damage = &TerminalModel::OnDamage;
    return c;
  }();
  // Hands `this` to the callbacks, so a model has to stay at its address while it lives. The reset
  // comes after this call, so that the starting properties are reported too.
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Without this libvterm ignores a switch to the alternate screen, and OnTermProp would not hear
  // of it.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

TerminalModel::~TerminalModel() { vterm_free(vt_); }

std::string TerminalModel::PasteBytes(const std::string& text) {
  char buffer[256];
  // Whatever the terminal would have answered before is not the paste's.
  while (vterm_output_read(vt_, buffer, sizeof buffer) > 0) {
  }
  std::string bytes;
  const auto take = [&] {
    for (std::size_t n; (n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, n);
  };
  // libvterm emits the paste brackets only while the program has bracketed paste switched on;
  // otherwise both calls give nothing and the result is the bare text.
  vterm_keyboard_start_paste(vt_);
  take();
  bytes += text;
  vterm_keyboard_end_paste(vt_);
  take();
  return bytes;
}

int TerminalModel::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  // Cursor and mouse mode follow the latest change, while alternateScreen_ stays set once the
  // alternate screen was entered, also after the program has left it.
  auto* model = static_cast<TerminalModel*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) model->cursorVisible_ = value->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN && value->boolean) model->alternateScreen_ = true;
  if (prop == VTERM_PROP_MOUSE) model->mouseMode_ = value->number;
  return 1;
}

// Looks for the watched texts in each changed row and keeps a hit in Seen, so a text that is
// overwritten later still counts as shown. The full row is searched, since the damaged cells may
// cover just part of the text.
int TerminalModel::OnDamage(VTermRect rect, void* user) {
  auto* model = static_cast<TerminalModel*>(user);
  for (WatchedText& watched : model->watched_) {
    for (int row = rect.start_row; row < rect.end_row && !watched.Seen; ++row)
      watched.Seen = model->RowText(row).find(watched.Text) != std::string::npos;
  }
  return 1;
}

bool TerminalModel::Showed(const std::string& text) const {
  // Answers for watched texts only: one that is not in watched_ gives false even while it is on
  // the screen.
  for (const WatchedText& watched : watched_)
    if (watched.Text == text && watched.Seen) return true;
  return false;
}

void TerminalModel::Feed(const char* bytes, std::size_t length) {
  vterm_input_write(vt_, bytes, length);
  // Delivers any damage libvterm still holds back, so the watched texts are up to date when Feed
  // returns.
  vterm_screen_flush_damage(screen_);
}

void TerminalModel::Resize(int rows, int columns) {
  // The fields change first, because vterm_set_size may report damage at once and OnDamage reads
  // rows by columns_.
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

char32_t TerminalModel::Char(int row, int column) const {
  VTermScreenCell cell{};
  // A place outside the grid and a cell never written both read as a space, so callers need no
  // range check.
  if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell)) return U' ';
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

namespace {

// Gives a palette index from 0 to 15, or -1 for the default colour, an index of 16 and up, or an
// RGB value that equals no entry. Where two entries have the same RGB value the lower index is
// given.
int PaletteIndex(VTerm* vt, VTermColor colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx < 16 ? colour.indexed.idx : -1;
  // An RGB colour: the palette entry it stands for.
  VTermState* state = vterm_obtain_state(vt);
  for (int index = 0; index < 16; ++index) {
    VTermColor entry{};
    vterm_state_get_palette_color(state, index, &entry);
    vterm_state_convert_color_to_rgb(state, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
        entry.rgb.blue == colour.rgb.blue) {
      return index;
    }
  }
  return -1;
}

}  // namespace

int TerminalModel::Foreground(int row, int column) const {
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell)) return -1;
  return PaletteIndex(vt_, cell.fg, true);
}

int TerminalModel::Background(int row, int column) const {
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell)) return -1;
  return PaletteIndex(vt_, cell.bg, false);
}

// Gives the colours as a DOS attribute byte. Bright yellow on blue is ANSI 11 on 4: the swap turns
// 3 into 6, bit 3 makes it 14, and 4 becomes 1, so the result is 1 * 16 + 14 = 0x1E. A colour
// without a palette index gives -1.
int TerminalModel::Attr(int row, int column) const {
  const int fg = Foreground(row, column);
  const int bg = Background(row, column);
  if (fg < 0 || bg < 0) return -1;
  const int dosFg = ColourOrderSwap[fg & 7] | (fg & 8);
  const int dosBg = ColourOrderSwap[bg & 7] | (bg & 8);
  return dosBg * 16 + dosFg;
}

bool TerminalModel::Bold(int row, int column) const {
  VTermScreenCell cell{};
  return vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell) && cell.attrs.bold != 0;
}

std::string TerminalModel::RowText(int row) const {
  std::string text;
  // The length in bytes up to the last character that is not a space. It is taken after appending,
  // as a character may need several bytes; the resize then cuts the trailing blanks.
  std::size_t kept = 0;
  for (int column = 0; column < columns_; ++column) {
    const char32_t c = Char(row, column);
    AppendUtf8(c, text);
    if (c != U' ') kept = text.size();
  }
  text.resize(kept);
  return text;
}

std::string TerminalModel::Text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    text += RowText(row);
    text += '\n';
  }
  return text;
}

bool TerminalModel::TextAt(int row, int column, const std::string& text) const {
  std::string cells;
  // Collects cells until there are as many bytes as in `text`. It does not wrap at the right edge,
  // so a text running past it fails, and an empty text matches anywhere.
  for (int c = column; c < columns_ && cells.size() < text.size(); ++c) AppendUtf8(Char(row, c), cells);
  return cells == text;
}

int TerminalModel::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int TerminalModel::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

bool Shows(const TerminalModel& terminal, const std::string& text) {
  // Rows are joined by line breaks with their trailing blanks cut, so a text that runs over two
  // rows is not found unless it contains the break.
  return terminal.Text().find(text) != std::string::npos;
}

namespace {
std::vector<std::string>& Tuning() {
  static std::vector<std::string> words;
  return words;
}
}  // namespace

// Read when a PtyProgram is constructed, so a change does not touch programs already started.
void SetProgramTuning(std::vector<std::string> words) { Tuning() = std::move(words); }

const std::vector<std::string>& ProgramTuning() { return Tuning(); }

bool WaitsForInput(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  // The file starts with the syscall number in decimal, followed by its arguments in hex. For a
  // process that is running it holds a word instead, the extraction fails, and the process counts
  // as not waiting.
  if (!(file >> number) || !InputWaitSyscall(number)) return false;
  unsigned long long arguments[5] = {};
  for (unsigned long long& argument : arguments)
    if (!(file >> std::hex >> argument)) return false;
  // A wait with a time limit does not count, since the program would go on without a key. The time
  // is the third argument of poll and ppoll and the fifth of select and pselect6; a poll time of
  // 0xffffffff becomes -1 through the casts.
  switch (number) {
#ifdef SYS_poll
    case SYS_poll:
      // Its time in milliseconds, an int: negative for none.
      return static_cast<int>(static_cast<unsigned int>(arguments[2])) < 0;
#endif
#ifdef SYS_select
    case SYS_select:
#endif
    case SYS_pselect6:
      return arguments[4] == 0;  // no timeout given
    case SYS_ppoll:
      return arguments[2] == 0;
    default:
      return true;  // a read
  }
}

std::string KolvBinary() {
  if (const char* path = std::getenv("KOLV_BINARY")) return path;
  // Run by hand from the build tree: tests/test_e2e below the kolv it tests.
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "kolv";
  std::string path(self, static_cast<std::size_t>(length));
  // Cuts the file name, then its directory: /b/tests/test_e2e becomes /b/tests, then /b, and the
  // result is /b/kolv.
  path.resize(path.rfind('/'));
  path.resize(path.rfind('/'));
  return path + "/kolv";
}

PtyProgram::PtyProgram(const std::string& workingDirectory,
                       const std::vector<std::string>& arguments, int rows, int columns,
                       const std::string& binary)
    : PtyProgram(TerminalLaunch(workingDirectory, arguments, rows, columns, binary)) {}

PtyProgram::PtyProgram(const PtyLaunch& launch)
    : terminal_(launch.rows, launch.columns), screenAsLeft_(launch.rows, launch.columns) {
  const std::string& binary = launch.binary;
  // Checked before the fork, so that a missing program gives a readable reason and not just exit
  // code 127.
  if (access(binary.c_str(), X_OK) != 0) {
    startError_ = "no program at " + binary;
    return;
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(launch.rows);
  size.ws_col = static_cast<unsigned short>(launch.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    startError_ = std::string("openpty: ") + std::strerror(errno);
    return;
  }
  // Other children of the test process must not keep a copy of the master across exec, or closing
  // it in the destructor would not hang up the terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Taken before the program exists: the settings TerminalSettingsRestored compares with.
  tcgetattr(slave_, &before_);
  // Goes straight into the two models and not through the terminal, so output_ does not contain
  // it.
  terminal_.Feed(launch.terminalLeftWith);
  screenAsLeft_.Feed(launch.terminalLeftWith);
  if (!launch.typedAhead.empty()) {
    // Once echoed the keys are in the terminal's input, before the program
    // could read anything.
    WriteAll(master_, launch.typedAhead);
    // The echo has to equal the bytes sent, so a control key, which the terminal echoes as ^ and a
    // letter, would not match. The echo stays at the start of output_.
    const auto deadline = Clock::now() + DefaultLimit;
    while (!EndsWith(output_, launch.typedAhead) && RemainingMs(deadline) > 0) Pump(20);
    if (!EndsWith(output_, launch.typedAhead)) {
      startError_ = "the keys typed ahead were not echoed";
      return;
    }
  }

  int pipeEnds[2] = {-1, -1};
  // Closed on exec, so the program does not inherit the write end; holding that itself, it would
  // never see the end of its input.
  if (launch.input == KeyInput::Pipe && pipe2(pipeEnds, O_CLOEXEC) != 0) {
    startError_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  if (pipeEnds[0] >= 0) fcntl(pipeEnds[0], F_SETFD, 0);  // the child's standard input
  int outputEnds[2] = {-1, -1};
  if (launch.outputClosedPipe && pipe2(outputEnds, O_CLOEXEC) != 0) {
    startError_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }

  int errorEnds[2] = {-1, -1};
  if (launch.errorPipe && pipe2(errorEnds, O_CLOEXEC) != 0) {
    startError_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  // O_NONBLOCK belongs to the open file description, so it still applies once the child has made
  // this end its standard error.
  if (launch.errorPipeNonBlocking && errorEnds[1] >= 0) fcntl(errorEnds[1], F_SETFL, O_NONBLOCK);

  // Everything the child needs is built before the fork.
  std::vector<char*> argv;
  for (const std::string& word : launch.runUnder) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(binary.c_str()));
  // The tuning words go to the kolv binary alone, ahead of the test's own arguments. The array
  // holds pointers into strings that outlive the fork, so nothing is copied.
  if (binary == KolvBinary())
    for (const std::string& word : ProgramTuning()) argv.push_back(const_cast<char*>(word.c_str()));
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
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    StartChild(launch, slave_, pipeEnds[0], outputEnds[1], errorEnds[1], argv.data());
  }
  // As long as the parent held a write end too, ReadErrorPipe would never reach the end of the
  // pipe.
  if (errorEnds[1] >= 0) close(errorEnds[1]);
  errorPipe_ = errorEnds[0];
  // Nobody reads the output pipe: a write to it fails.
  for (int end : outputEnds)
    if (end >= 0) close(end);
  if (launch.input == KeyInput::Pipe) {
    close(pipeEnds[0]);
    // Small enough for the pipe's buffer: written whole, then the end of input.
    WriteAll(pipeEnds[1], launch.pipedKeys);
    // Kept open, the pipe serves SendPipedKeys until EndPipe; closed here, the program finds the
    // end of its input right after the piped keys.
    if (launch.pipeStaysOpen) {
      pipe_ = pipeEnds[1];
    } else {
      close(pipeEnds[1]);
    }
  }
}

PtyProgram::~PtyProgram() {
  // SIGKILL also ends a program stopped by Hold, and waitpid leaves no zombie. After CheckExit has
  // collected the program its pid may belong to another process, so it must not be signalled.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (pipe_ >= 0) close(pipe_);
  if (errorPipe_ >= 0) close(errorPipe_);
}

// Gives the bytes the program has got from read calls on any descriptor, files included, so
// callers work with differences and not with the count itself. It is 0 when the file cannot be
// read.
long long PtyProgram::BytesRead() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/io");
  std::string name;
  long long value = 0;
  while (file >> name >> value) {
    if (name == "rchar:") return value;
  }
  return 0;
}

void PtyProgram::SendKeys(const std::string& bytes) {
  WaitUntilWaitingForInput();
  // While it waits for keys the program reads nothing else, so its read
  // count reaches this once it has taken every key sent.
  const long long now = BytesRead();
  // Counts on from the larger value, as earlier keys may still be unread: with a target of 500 and
  // 480 read, three keys give 503; with 520 read they give 523.
  readTarget_ = (readTarget_ > now ? readTarget_ : now) + static_cast<long long>(bytes.size());
  WriteAll(master_, bytes);
}

void PtyProgram::SendKeysInOneRead(const std::string& bytes) {
  // While Hold keeps the program stopped, it cannot take the first key before the last has
  // arrived. UnreadInput shows when all are queued, and SIGCONT then lets one read find them
  // together.
  if (!WaitUntilWaitingForInput() || !Hold()) return;
  // It reads them all, also those it drops at its next prompt.
  const long long now = BytesRead();
  readTarget_ = (readTarget_ > now ? readTarget_ : now) + static_cast<long long>(bytes.size());
  WriteAll(master_, bytes);
  const auto deadline = Clock::now() + DefaultLimit;
  while (UnreadInput() < bytes.size() && RemainingMs(deadline) > 0) Pump(5);
  kill(pid_, SIGCONT);
}

// Neither waits for a prompt nor raises readTarget_, so later waits do not account for these keys.
void PtyProgram::TypeAhead(const std::string& bytes) { WriteAll(master_, bytes); }

std::string PtyProgram::PasteBytes(const std::string& text) {
  // Takes in pending output first, as it may switch bracketed paste on or off.
  Pump(0);
  return terminal_.PasteBytes(text);
}

void PtyProgram::Paste(const std::string& text) {
  // Waits before the bytes are built, since the paste mode that counts is the one in force at the
  // prompt.
  WaitUntilWaitingForInput();
  SendKeys(PasteBytes(text));
}

void PtyProgram::SendPipedKeys(const std::string& bytes) {
  if (pipe_ < 0) return;
  // A program that ended already must not end the test with SIGPIPE.
  struct sigaction ignore{};
  struct sigaction saved{};
  // With the signal ignored the write fails with EPIPE and WriteAll returns.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  WriteAll(pipe_, bytes);
  sigaction(SIGPIPE, &saved, nullptr);
}

void PtyProgram::EndPipe() {
  if (pipe_ >= 0) close(pipe_);
  // Keeps the destructor from closing a descriptor number that may be in use again.
  pipe_ = -1;
}

bool PtyProgram::Hold() {
  if (pid_ <= 0 || exited_) return false;
  // kill returns before the stop has taken effect, so the loop waits until /proc shows the state
  // T.
  kill(pid_, SIGSTOP);
  const std::string path = "/proc/" + std::to_string(pid_) + "/stat";
  const auto deadline = Clock::now() + DefaultLimit;
  for (;;) {
    // pid (name) state ...: the state follows the last ')'.
    std::ifstream file(path);
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t name = stat.rfind(')');
    if (name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'T') return true;
    if (RemainingMs(deadline) == 0) return false;
    Pump(5);
  }
}

void PtyProgram::Signal(int signal) {
  if (pid_ > 0 && !exited_) kill(pid_, signal);
}

void PtyProgram::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The models change before the ioctl, because that signals the program, which may redraw for the
  // new size at once.
  terminal_.Resize(rows, columns);
  screenAsLeft_.Resize(rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyProgram::StopOutput(std::chrono::milliseconds limit) {
  termios flow{};
  if (tcgetattr(slave_, &flow) != 0) return false;
  // Without IXON the terminal would pass Ctrl-S to the program as a key and not stop. The flag
  // stays set afterwards.
  flow.c_iflag |= IXON;
  if (tcsetattr(slave_, TCSANOW, &flow) != 0) return false;
  WriteAll(master_, "\x13");
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // A stopped terminal has no room for output.
    pollfd output{slave_, POLLOUT, 0};
    if (poll(&output, 1, 0) == 0) return true;
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    Pump(left < 5 ? left : 5);
  }
}

void PtyProgram::ResumeOutput() { WriteAll(master_, "\x11"); }

void PtyProgram::Pump(int waitMs) {
  if (master_ < 0) return;
  char buffer[8192];
  pollfd fd{master_, POLLIN, 0};
  int wait = waitMs;
  while (poll(&fd, 1, wait) > 0 && (fd.revents & POLLIN) != 0) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
    terminal_.Feed(buffer, static_cast<std::size_t>(n));
    // Only the first poll waits; after that the loop takes what is already there, so Pump(0)
    // drains the terminal without blocking.
    wait = 0;
  }
  FeedScreenAsLeft();
}

// Feeds screenAsLeft_ up to the first switch back from the alternate screen and nothing after it,
// so that model keeps the last picture the program drew there. screenAsLeftFed_ marks how much of
// output_ it has had.
void PtyProgram::FeedScreenAsLeft() {
  if (alternateLeft_) return;
  static const std::string off = "\x1b[?1049l";
  const std::size_t at = output_.find(off, screenAsLeftFed_);
  std::size_t end = at != std::string::npos ? at : output_.size();
  // The start of the sequence at the end of what came so far waits for its rest.
  for (std::size_t k = off.size() - 1; at == std::string::npos && k > 0; --k) {
    // Tries the longest beginning first. If the output ends in the five bytes ESC [ ? 1 0, they
    // are held back and searched again together with the next ones.
    if (output_.size() - screenAsLeftFed_ >= k && output_.compare(output_.size() - k, k, off, 0, k) == 0) {
      end = output_.size() - k;
      break;
    }
  }
  if (end > screenAsLeftFed_) screenAsLeft_.Feed(output_.data() + screenAsLeftFed_, end - screenAsLeftFed_);
  screenAsLeftFed_ = end;
  alternateLeft_ = at != std::string::npos;
}

void PtyProgram::CheckExit() {
  if (pid_ <= 0 || exited_) return;
  rusage usage{};
  // With WNOHANG the call gives 0 while the program runs. Success also reaps the process, so
  // exited_ has to stop any further wait or signal.
  if (wait4(pid_, &status_, WNOHANG, &usage) == pid_) {
    exited_ = true;
    // Seconds and microseconds are summed separately: 1 s 700000 µs of user and 0 s 600000 µs of
    // system time give 1 + 1.3 = 2.3.
    cpuSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    Pump(0);  // what it wrote before it ended
  }
}

bool PtyProgram::WaitUntil(const std::function<bool(const TerminalModel&)>& ready,
                           std::chrono::milliseconds limit) {
  if (pid_ <= 0) return false;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    Pump(0);
    if (ready(terminal_)) return true;
    CheckExit();
    // CheckExit has just read the last output, which the test above has not seen.
    if (exited_) return ready(terminal_);
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    // Woken by output; the slices notice the program's end.
    Pump(left < 20 ? left : 20);
  }
}

bool PtyProgram::WaitForExit(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return false;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    CheckExit();
    if (exited_) return true;
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    // Keeps reading while it waits, since a program blocked on a full terminal would never end.
    Pump(left < 20 ? left : 20);
  }
}

bool PtyProgram::WaitUntilWaitingForInput(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return false;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    Pump(0);
    CheckExit();
    if (exited_) return false;
    // The one that reads the keys is the terminal's foreground process: the
    // program itself, or a program a shell under test started.
    const pid_t foreground = tcgetpgrp(master_);
    // The foreground group's id is the pid of its leader, which is taken as the reader.
    const pid_t reader = foreground > 0 ? foreground : pid_;
    // The read count is that of pid_ and says nothing about another reader. For the program itself
    // it rules out a wait that began before the sent keys were taken.
    if (reader != pid_ || BytesRead() >= readTarget_) {
      if (WaitsForInput(reader)) return true;
    }
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    Pump(left < 5 ? left : 5);
  }
}

bool PtyProgram::WaitUntilAsleepAfterInput(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return false;
  const std::string path = "/proc/" + std::to_string(pid_) + "/syscall";
  const auto deadline = Clock::now() + limit;
  for (;;) {
    Pump(0);
    CheckExit();
    if (exited_) return false;
    if (BytesRead() >= readTarget_) {
      std::ifstream file(path);
      long number = -1;
      // Unlike WaitUntilWaitingForInput this accepts a wait with a time limit and a blocked write,
      // but not a blocked read.
      if (file >> number && OutputWaitSyscall(number)) return true;
    }
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    Pump(left < 5 ? left : 5);
  }
}

bool PtyProgram::WaitUntilErrorPipeFull(std::chrono::milliseconds limit) {
  if (pid_ <= 0 || errorPipe_ < 0) return false;
  const int capacity = fcntl(errorPipe_, F_GETPIPE_SZ);
  const std::string path = "/proc/" + std::to_string(pid_) + "/syscall";
  const auto deadline = Clock::now() + limit;
  for (;;) {
    Pump(0);
    CheckExit();
    if (exited_) return false;
    int unread = 0;
    std::ifstream file(path);
    long number = -1;
    // A write of up to 4096 bytes enters a pipe whole or waits, so the writer can block with less
    // than that free: of 65536 bytes, 61441 unread are enough. The syscall shows that it really is
    // blocked.
    if (ioctl(errorPipe_, FIONREAD, &unread) == 0 && capacity - unread < 4096 && file >> number &&
        OutputWaitSyscall(number))
      return true;
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    Pump(left < 5 ? left : 5);
  }
}

bool PtyProgram::ReadErrorPipe(std::chrono::milliseconds limit) {
  if (errorPipe_ < 0) return false;
  const auto deadline = Clock::now() + limit;
  char buffer[8192];
  for (;;) {
    // The terminal is drained along with the pipe, or the program could block there and never
    // close its standard error.
    Pump(0);
    pollfd ready{errorPipe_, POLLIN, 0};
    if (poll(&ready, 1, 5) > 0) {
      const ssize_t n = read(errorPipe_, buffer, sizeof buffer);
      if (n == 0) break;  // every writer has ended
      if (n > 0) errorText_.append(buffer, static_cast<std::size_t>(n));
    }
    if (RemainingMs(deadline) == 0) return false;
  }
  close(errorPipe_);
  errorPipe_ = -1;
  // The limit starts afresh here, so the whole call can take up to twice as long.
  return WaitForExit(limit);
}

int PtyProgram::ExitCode() const {
  return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int PtyProgram::TermSignal() const {
  return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

std::size_t PtyProgram::UnreadInput() const {
  int count = 0;
  if (slave_ < 0 || ioctl(slave_, FIONREAD, &count) != 0) return 0;
  return static_cast<std::size_t>(count);
}

termios PtyProgram::TerminalSettings() const {
  termios now{};
  if (slave_ >= 0) tcgetattr(slave_, &now);
  return now;
}

bool PtyProgram::TerminalSettingsRestored() const {
  termios now{};
  if (slave_ < 0 || tcgetattr(slave_, &now) != 0) return false;
  return SameSettings(before_, now);
}

// True once any of the three modes that select the alternate screen was switched on, even if it
// was left again.
bool PtyProgram::AlternateScreenUsed() const {
  return terminal_.AlternateScreenUsed() || output_.find("\x1b[?1049h") != std::string::npos ||
         output_.find("\x1b[?1047h") != std::string::npos ||
         output_.find("\x1b[?47h") != std::string::npos;
}

namespace {
constexpr char AlternateScreenOff[] = "\x1b[?1049l";
}  // namespace

// Cuts at the last switch back, unlike FeedScreenAsLeft, which stops at the first; without one the
// whole output is given.
std::string PtyProgram::BeforeLeavingAlternateScreen() const {
  const std::size_t at = output_.rfind(AlternateScreenOff);
  return at == std::string::npos ? output_ : output_.substr(0, at);
}

std::string PtyProgram::AfterAlternateScreen() const {
  const std::size_t at = output_.rfind(AlternateScreenOff);
  // The size of the array includes its terminating zero, hence the 1 taken off.
  return at == std::string::npos ? "" : output_.substr(at + sizeof AlternateScreenOff - 1);
}

bool PtyProgram::RestoredThenClosingLines() const {
  static const std::string restore = "\x1b[0m\x1b[?25h";
  const std::string before = BeforeLeavingAlternateScreen();
  // The search comes first because without a switch back the other two conditions could hold as
  // well: `before` would be the whole output and the rest empty.
  return output_.rfind(AlternateScreenOff) != std::string::npos && EndsWith(before, restore) &&
         AfterAlternateScreen().find('\x1b') == std::string::npos;
}

}  // namespace kolv
