#pragma once
// The built program under a pseudo-terminal, with libvterm as the terminal:
// keys go in as bytes, the screen comes back as cells (characters and colour
// indices), the cursor, and the terminal settings before and after the run.
// For fault scenarios the run can take its keys from /dev/null or from a pipe
// that ends, have no standard input, write standard output or standard error
// to a file, run in a limited address space, with few file descriptors, as an
// unprivileged user or under another program (valgrind), and get signals; its
// CPU time is kept once it ends.
// Waits poll until the screen matches or a deadline passes; nothing sleeps.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <vterm.h>

namespace kolv {

// A terminal emulator over libvterm, fed with the bytes a program writes.
class TerminalModel {
 public:
  TerminalModel(int rows, int columns);
  ~TerminalModel();
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  void Feed(const char* bytes, std::size_t length);
  void Feed(const std::string& bytes) { Feed(bytes.data(), bytes.size()); }
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  // The character of a cell (0-based) as a Unicode code point; a cell never
  // written counts as a blank.
  char32_t Char(int row, int column) const;
  // Colour palette indices 0-15 of a cell; -1 for the terminal's default colour.
  int Foreground(int row, int column) const;
  int Background(int row, int column) const;
  // The DOS attribute (background * 16 + foreground) the cell's colours stand
  // for; -1 when either colour is the default.
  int Attr(int row, int column) const;
  // True when the cell is drawn bold.
  bool Bold(int row, int column) const;

  // One row as UTF-8, trailing blanks dropped.
  std::string RowText(int row) const;
  // Every row, each ending in '\n', trailing blanks dropped: the form of
  // ScreenText literals.
  std::string Text() const;
  // True when the row holds `text` (UTF-8) starting at `column`.
  bool TextAt(int row, int column, const std::string& text) const;

  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  // From now on, notes whether any row ever holds `text` (UTF-8), at any
  // moment between the bytes fed: Showed then tells.
  void Watch(const std::string& text) { watched_.push_back({text, false}); }
  bool Showed(const std::string& text) const;

  // True once the program switched to the alternate screen.
  bool AlternateScreenUsed() const { return alternateScreen_; }
  // The bytes the terminal sends for a paste of `text`: between its markers
  // where the program has switched bracketed paste on, else as they stand.
  std::string PasteBytes(const std::string& text);
  // The mouse reporting the terminal is in (VTERM_PROP_MOUSE_NONE: none).
  int MouseMode() const { return mouseMode_; }

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static int OnDamage(VTermRect rect, void* user);

  struct WatchedText {
    std::string Text;
    bool Seen;
  };
  std::vector<WatchedText> watched_;

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  int mouseMode_ = VTERM_PROP_MOUSE_NONE;
};

// True when the screen (as Text() gives it) holds `text` anywhere.
bool Shows(const TerminalModel& terminal, const std::string& text);

// True when the process is blocked waiting for its input with no time limit,
// so that a byte written now is read when it comes: never during a wait that
// ends by itself (for an escape sequence's rest, or for the input to be
// quiet), where a key would be taken as part of what came before.
bool WaitsForInput(pid_t pid);

// The program binary: KOLV_BINARY, else the kolv built next to the tests.
std::string KolvBinary();

// Words every launch of the program binary gets before its arguments: the
// tuning word the test binary was started with, so that a whole test binary
// runs with one read-ahead setting. None unless set.
void SetProgramTuning(std::vector<std::string> words);
const std::vector<std::string>& ProgramTuning();

enum class KeyInput {
  Terminal,  // standard input is the terminal the screen is drawn on
  DevNull,   // standard input is /dev/null
  Pipe,      // standard input is a pipe holding `pipedKeys`, then its end (or
             // more from SendPipedKeys, when `pipeStaysOpen`)
  Closed,    // no standard input at all: descriptor 0 is not open
};

// The user and group an unprivileged run takes (nobody, nogroup).
constexpr uid_t UnprivilegedId = 65534;

struct PtyLaunch {
  std::string workingDirectory;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  std::string binary = KolvBinary();
  KeyInput input = KeyInput::Terminal;
  std::string pipedKeys;
  bool pipeStaysOpen = false;    // the pipe ends only at EndPipe
  // Typed on the terminal before the program starts; the terminal (still as
  // the shell left it) has echoed them by the time the program starts.
  // Printable characters only.
  std::string typedAhead;
  // Fed to the terminal before the program starts: the modes an earlier
  // program left it in.
  std::string terminalLeftWith;
  std::size_t addressSpace = 0;  // RLIMIT_AS of the program in bytes; 0: no limit
  std::size_t openFiles = 0;     // RLIMIT_NOFILE of the program, which starts with descriptors
                                 // 0 to 2 alone; 0: no limit, descriptors as the tests have them
  // A program and its arguments that the program runs under, found on PATH
  // (valgrind and its options); empty to run it directly.
  std::vector<std::string> runUnder;
  bool unprivileged = false;     // run as UnprivilegedId (only possible as root)
  std::string outputFile;        // standard output to this file; "" for the terminal
  std::string errorFile;         // standard error to this file; "" for the terminal
  bool errorThroughDevTty = false;  // standard error the terminal, opened as /dev/tty (2>/dev/tty)
  // Standard error a pipe the test reads when it chooses (ReadErrorPipe),
  // non-blocking on the program's side when `errorPipeNonBlocking`.
  bool errorPipe = false;
  bool errorPipeNonBlocking = false;
  bool outputClosedPipe = false; // standard output a pipe whose reading end is closed
  // The program's environment beside TERM=xterm-256color: "NAME=value" set,
  // "NAME" alone unset, in this order.
  std::vector<std::string> environment;
};

class PtyProgram {
 public:
  static constexpr std::chrono::milliseconds DefaultLimit{20000};

  // Starts the program as `launch` says on a terminal (TERM=xterm-256color).
  explicit PtyProgram(const PtyLaunch& launch);
  // Starts the program (the built one unless `binary` names another) with
  // `arguments` in `workingDirectory` on a terminal of 25 rows by 80 columns.
  PtyProgram(const std::string& workingDirectory, const std::vector<std::string>& arguments,
             int rows = 25, int columns = 80, const std::string& binary = KolvBinary());
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Empty when the program started; else why not.
  const std::string& StartError() const { return startError_; }

  // Keys pressed at a prompt: once the program waits for a key (as
  // WaitUntilWaitingForInput), the bytes typed on the terminal, every one
  // written. The program drops what is typed before its prompt, so answers
  // go this way.
  void SendKeys(const std::string& bytes);
  // The same, but the program is held while they are typed, so that it takes
  // them all in one read: keys typed ahead of the prompts that follow.
  void SendKeysInOneRead(const std::string& bytes);
  // Bytes typed on the terminal now, whatever the program is doing; it may
  // drop them.
  void TypeAhead(const std::string& bytes);
  // A paste of `text` at a prompt, sent as the terminal sends it
  // (TerminalModel::PasteBytes), once the program waits as for SendKeys.
  void Paste(const std::string& text);
  // The bytes the terminal sends for a paste of `text` as the program's
  // output so far has set it up.
  std::string PasteBytes(const std::string& text);
  // KeyInput::Pipe with `pipeStaysOpen`: more keys into the pipe, then (with
  // EndPipe) its end.
  void SendPipedKeys(const std::string& bytes);
  void EndPipe();
  // Sends a signal while the program runs.
  void Signal(int signal);
  // Resizes the terminal: the program gets SIGWINCH.
  void Resize(int rows, int columns);
  // Ctrl-S as a terminal with flow control takes it: IXON is switched on (the
  // program's raw mode has it off) and XOFF typed; true once the terminal
  // takes no more output, within the limit. Until then the program's writes
  // to the terminal wait.
  bool StopOutput(std::chrono::milliseconds limit = DefaultLimit);
  // Ctrl-Q after StopOutput: the terminal takes output again.
  void ResumeOutput();

  // Reads the program's output into the terminal until `ready` holds for the
  // screen or the limit passes (or the program has ended without it holding).
  bool WaitUntil(const std::function<bool(const TerminalModel&)>& ready,
                 std::chrono::milliseconds limit = DefaultLimit);
  // True when the program ended within the limit; its output is all read.
  bool WaitForExit(std::chrono::milliseconds limit = DefaultLimit);
  // True once the program has read all input sent and is blocked waiting for
  // more with no time limit (WaitsForInput), within the limit.
  bool WaitUntilWaitingForInput(std::chrono::milliseconds limit = DefaultLimit);
  // True once the program has read all input sent and sleeps in a write, a
  // wait for its descriptors or a wait for a frame to be sent (on a stopped
  // terminal: for its output), within the limit.
  bool WaitUntilAsleepAfterInput(std::chrono::milliseconds limit = DefaultLimit);

  // With `errorPipe`: true once the program's main thread waits in a write
  // or a poll while the pipe, unread, has less room than one page.
  bool WaitUntilErrorPipeFull(std::chrono::milliseconds limit = DefaultLimit);
  // With `errorPipe`: reads it to its end (the program's end), the terminal
  // read all the while; false when it did not end within the limit.
  bool ReadErrorPipe(std::chrono::milliseconds limit = DefaultLimit);
  // What has been read from the error pipe.
  const std::string& ErrorText() const { return errorText_; }

  bool Exited() const { return exited_; }
  // The exit code, or -1 when the program did not end by exiting.
  int ExitCode() const;
  // The signal that ended the program, 0 for none.
  int TermSignal() const;
  // User and system CPU time the program used, once it has ended.
  double CpuSeconds() const { return cpuSeconds_; }

  // The terminal as the user sees it: during the run the program's screen,
  // once it has ended the shell's lines and the closing lines below them.
  const TerminalModel& Screen() const { return terminal_; }
  // The terminal notes from now on whether it ever shows `text` (Showed).
  void Watch(const std::string& text) { terminal_.Watch(text); }
  bool Showed(const std::string& text) const { return terminal_.Showed(text); }
  // The program's own screen as it stood when the program left the
  // alternate screen (as it stands, while it has not): what a terminal
  // without an alternate screen shows before the closing lines.
  const TerminalModel& ScreenAsLeft() const { return screenAsLeft_; }
  // Every byte the program wrote to the terminal (screen and standard output).
  const std::string& Output() const { return output_; }
  // Bytes sent to the program that it has not read (in canonical mode only
  // whole lines count).
  std::size_t UnreadInput() const;
  // The terminal's settings now.
  termios TerminalSettings() const;
  // The terminal settings now are those before the program started.
  bool TerminalSettingsRestored() const;
  // The alternate screen was used (seen by the terminal or in the bytes).
  bool AlternateScreenUsed() const;
  // The bytes the program wrote before it last left the alternate screen
  // (all of them while it has not), and those after it: the closing lines.
  std::string BeforeLeavingAlternateScreen() const;
  std::string AfterAlternateScreen() const;
  // The program's last bytes were SGR reset and the cursor shown, then the
  // alternate screen left, then plain lines alone (no escape sequence).
  bool RestoredThenClosingLines() const;

 private:
  // Reads what is there, waiting up to `waitMs` for the first bytes.
  void Pump(int waitMs);
  void CheckExit();
  // The bytes the program has read so far (from any file).
  long long BytesRead() const;
  // Stops the program (SIGSTOP) and waits until it has stopped; false when it
  // did not within the limit.
  bool Hold();

  // Feeds ScreenAsLeft the output up to the alternate screen's end.
  void FeedScreenAsLeft();

  TerminalModel terminal_;
  TerminalModel screenAsLeft_;
  std::size_t screenAsLeftFed_ = 0;  // the bytes of output_ it has been fed
  bool alternateLeft_ = false;       // the program has left the alternate screen
  std::string startError_;
  std::string output_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the settings can be read after the end
  int pipe_ = -1;   // the write end of a pipe that stays open
  int errorPipe_ = -1;  // the read end of standard error's pipe
  std::string errorText_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  double cpuSeconds_ = 0;
  termios before_{};
  long long readTarget_ = 0;  // BytesRead once every key sent is taken
};

}  // namespace kolv
