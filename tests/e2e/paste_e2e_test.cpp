// A paste never answers, as a real terminal sends it: the program turns
// bracketed paste on for the run, the terminal marks the paste, and the
// pasted text is dropped whole at every prompt; a paste that arrives while
// type-ahead is thrown away is dropped whole too. The terminal is libvterm,
// and tmux where it is installed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

constexpr char ListQuestion[] = "Delete these files? [Y/N] ";
constexpr char Pause[] = "More ... Press any key";
constexpr char FirstFileQuestion[] = "F00.BAK      - Delete? [Y/N/Q] ";
constexpr char MarkedPaste[] = "\x1b[200~y\x1b[201~";
// Pasted texts that hold a paste's end marker of their own: what follows it
// within the paste (a letter, an ESC, a paste's start) is the paste's too.
constexpr char EndMarkerThenY[] = "x\x1b[201~y";
constexpr char EndMarkerThenEsc[] = "x\x1b[201~\x1b";
constexpr char EndMarkerThenPaste[] = "x\x1b[201~y\x1b[200~y";

std::function<bool(const TerminalModel&)> Showing(const std::string& text) {
  return [text](const TerminalModel& terminal) { return Shows(terminal, text); };
}


int Existing(const TempTree& tree, const std::vector<std::string>& names) {
  int count = 0;
  for (const std::string& name : names) count += tree.Exists(name) ? 1 : 0;
  return count;
}

// A prompt a pasted text meets, and the real keys that end the run after it
// without deleting anything.
struct PastePrompt {
  const char* name;
  std::vector<std::string> arguments;
  int files;
  const char* prompt;
  std::string text;
  std::string answers;
};

void PrintTo(const PastePrompt& c, std::ostream* os) { *os << c.name; }

const PastePrompt PastePrompts[] = {
    {"ListQuestion", {"*.BAK"}, 2, ListQuestion, "y", "n"},
    {"ListPause", {"*.BAK"}, 12, Pause, "y", " n"},
    {"FirstFileQuestion", {"*.BAK", "/I"}, 2, FirstFileQuestion, "y", "q"},
    {"ListQuestionEndMarkerInside", {"*.BAK"}, 2, ListQuestion, EndMarkerThenY, "n"},
    {"ListPauseEndMarkerInside", {"*.BAK"}, 12, Pause, EndMarkerThenY, " n"},
    {"FirstFileQuestionEndMarkerInside", {"*.BAK", "/I"}, 2, FirstFileQuestion, EndMarkerThenY,
     "q"},
    {"ListPauseEscAfterEndMarker", {"*.BAK"}, 12, Pause, EndMarkerThenEsc, " n"},
    {"FirstFileQuestionPasteAfterEndMarker", {"*.BAK", "/I"}, 2, FirstFileQuestion,
     EndMarkerThenPaste, "q"},
};

std::string PromptName(const ::testing::TestParamInfo<PastePrompt>& info) {
  return info.param.name;
}

class PasteInTheTerminal : public ::testing::TestWithParam<PastePrompt> {};

// The terminal marks the paste because the program asked it to; the prompt
// goes on waiting, and the key pressed after it decides. At the end the
// terminal marks pastes no more (the shell asks again at its prompt).
TEST_P(PasteInTheTerminal, AnswersNothingAndThePromptWaits) {
  const PastePrompt& c = GetParam();
  TempTree tree;
  const std::vector<std::string> names = tree.AddNumberedFiles(c.files);
  PtyLaunch launch;
  launch.workingDirectory = tree.Root();
  launch.arguments = c.arguments;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(c.prompt))) << program.Screen().Text();
  ASSERT_EQ(program.PasteBytes("y"), MarkedPaste) << "bracketed paste is not on";
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  const std::string before = program.Screen().Text();

  program.Paste(c.text);
  ASSERT_TRUE(program.WaitUntilWaitingForInput()) << program.Screen().Text();
  EXPECT_EQ(program.Screen().Text(), before);
  EXPECT_EQ(Existing(tree, names), c.files);

  for (char key : c.answers) program.SendKeys(std::string(1, key));
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(Existing(tree, names), c.files);
  EXPECT_TRUE(Shows(program.Screen(), "kolv: no files deleted")) << program.Screen().Text();
  EXPECT_EQ(program.PasteBytes("y"), "y") << "bracketed paste left on";
  EXPECT_TRUE(program.RestoredThenClosingLines());
}

INSTANTIATE_TEST_SUITE_P(Prompts, PasteInTheTerminal, ::testing::ValuesIn(PastePrompts),
                         PromptName);

// A signal that ends the run turns the marks off as every other end does.
TEST(PasteInTheTerminal, MarksAreOffAfterAnEndBySignal) {
  TempTree tree;
  tree.AddNumberedFiles(1);
  PtyProgram program(tree.Root(), {"*.BAK"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  ASSERT_EQ(program.PasteBytes("y"), MarkedPaste);
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.TermSignal(), SIGTERM);
  EXPECT_EQ(program.PasteBytes("y"), "y") << "bracketed paste left on";
}

// The pause's key is read, and the program is held (the terminal takes no
// output, so the next prompt's frame waits) while the paste's start and text
// come; only then does the question throw its type-ahead away. The rest of
// the paste, after the question stands, is still the paste's.
TEST(PasteInTheTerminal, BegunWhileTypeAheadIsDroppedIsDroppedWhole) {
  TempTree tree;
  const std::vector<std::string> names = tree.AddNumberedFiles(12);
  PtyProgram program(tree.Root(), {"*.BAK"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(Pause))) << program.Screen().Text();
  const std::string paste = program.PasteBytes("yy");
  ASSERT_EQ(paste, "\x1b[200~yy\x1b[201~");
  const std::string begun = paste.substr(0, paste.find('y') + 1);

  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  ASSERT_TRUE(program.StopOutput());
  program.SendKeys(" ");
  ASSERT_TRUE(program.WaitUntilAsleepAfterInput());
  program.TypeAhead(begun);
  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel&) {
    return program.UnreadInput() == begun.size();
  }));
  program.ResumeOutput();
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel&) { return program.UnreadInput() == 0; }));

  program.SendKeys(paste.substr(begun.size()));
  ASSERT_TRUE(program.WaitUntilWaitingForInput()) << program.Screen().Text();
  EXPECT_EQ(Existing(tree, names), 12);
  EXPECT_TRUE(Shows(program.Screen(), ListQuestion)) << program.Screen().Text();

  program.SendKeys("n");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(Existing(tree, names), 12);
}

// ---- tmux ----

// A program's standard output and error, run with `words` as its
// arguments, no shell between; false when it did not exit with 0.
bool Run(const std::vector<std::string>& words, std::string& out) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    // Run from inside a tmux session, tmux would refuse a session of its own.
    unsetenv("TMUX");
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(ends[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool TmuxInstalled() {
  std::string version;
  return Run({"tmux", "-V"}, version);
}

// The program in a tmux pane of 80x25 on a server of the test's own, so that
// no session of the user's is touched.
class TmuxPane {
 public:
  TmuxPane(const TempTree& tree, const std::vector<std::string>& arguments)
      : socket_("kolv-paste-" + std::to_string(getpid())) {
    // A shell runs the program and, once it ends, says so and stays, so that
    // the pane keeps what the program left on it.
    std::vector<std::string> words = {
        "-f",  "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "kolv", "-c",
        tree.Root(), "sh", "-c", "\"$0\" \"$@\"; echo \"kolv-exit=$?\"; exec sleep 600",
        KolvBinary()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::string out;
    if (!Run(Command(words), out)) return;
    const std::string shell = Tmux({"display-message", "-p", "-t", "kolv", "#{pane_pid}"});
    const std::string children =
        "/proc/" + std::to_string(std::atoi(shell.c_str())) + "/task/" +
        std::to_string(std::atoi(shell.c_str())) + "/children";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ <= 0 && std::chrono::steady_clock::now() < deadline) {
      std::ifstream file(children);
      if (!(file >> pid_)) std::this_thread::yield();
    }
  }
  ~TmuxPane() { Tmux({"kill-server"}); }

  std::string Tmux(std::vector<std::string> words) const {
    std::string out;
    Run(Command(std::move(words)), out);
    return out;
  }

  pid_t Pid() const { return pid_; }

  std::string Screen() const { return Tmux({"capture-pane", "-p", "-t", "kolv"}); }

  // The program has ended, and the pane shows all it wrote.
  bool Ended() const { return Screen().find("kolv-exit=") != std::string::npos; }

  // The pane shows `text`, or the program has ended without it, within the limit.
  bool WaitUntilShowing(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string screen = Screen();
      if (screen.find(text) != std::string::npos) return true;
      if (screen.find("kolv-exit=") != std::string::npos) return false;
      std::this_thread::yield();
    }
    return false;
  }

  // The bytes the program has read so far.
  long long BytesRead() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
      if (name == "rchar:") return value;
    return 0;
  }

  // The program has read more than `read` bytes, has taken every byte its
  // terminal holds and waits for more with no time limit (or has ended),
  // within the limit.
  bool WaitUntilWaitingForInput(long long read = -1) const {
    const std::string proc = "/proc/" + std::to_string(pid_);
    const int terminal = open((proc + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool waiting = false;
    while (!waiting && std::chrono::steady_clock::now() < deadline) {
      int unread = -1;
      const bool known = terminal >= 0 && ioctl(terminal, FIONREAD, &unread) == 0;
      waiting = Ended() || (BytesRead() > read && known && unread == 0 && WaitsForInput(pid_));
      if (!waiting) std::this_thread::yield();
    }
    if (terminal >= 0) close(terminal);
    return waiting;
  }

  void Paste(const std::string& text) const {
    Tmux({"set-buffer", "-b", "kolv", text});
    Tmux({"paste-buffer", "-p", "-b", "kolv", "-t", "kolv"});
  }

  // Literal keys, each as typed.
  void Keys(const std::string& keys) const { Tmux({"send-keys", "-l", "-t", "kolv", keys}); }

 private:
  // The words of a tmux command on the test's own server.
  std::vector<std::string> Command(std::vector<std::string> words) const {
    words.insert(words.begin(), {"tmux", "-L", socket_});
    return words;
  }

  std::string socket_;
  pid_t pid_ = 0;
};

class PasteInTmux : public ::testing::TestWithParam<PastePrompt> {};

// tmux marks a paste only for a program that asked for it: `paste-buffer -p`
// of each text at each prompt answers nothing (tmux passes a pasted ESC).
TEST_P(PasteInTmux, AnswersNothingAndThePromptWaits) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const PastePrompt& c = GetParam();
  TempTree tree;
  const std::vector<std::string> names = tree.AddNumberedFiles(c.files);
  TmuxPane pane(tree, c.arguments);
  ASSERT_GT(pane.Pid(), 0) << "tmux did not start the program";
  ASSERT_TRUE(pane.WaitUntilShowing(c.prompt)) << pane.Screen();
  ASSERT_TRUE(pane.WaitUntilWaitingForInput()) << pane.Screen();
  const std::string before = pane.Screen();

  const long long read = pane.BytesRead();
  pane.Paste(c.text);
  ASSERT_TRUE(pane.WaitUntilWaitingForInput(read)) << pane.Screen();
  EXPECT_FALSE(pane.Ended()) << pane.Screen();
  EXPECT_EQ(pane.Screen(), before);
  EXPECT_EQ(Existing(tree, names), c.files);

  for (char key : c.answers) {
    const long long before = pane.BytesRead();
    pane.Keys(std::string(1, key));
    ASSERT_TRUE(pane.WaitUntilWaitingForInput(before)) << pane.Screen();
  }
  ASSERT_TRUE(pane.WaitUntilShowing("kolv-exit=0")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("kolv: no files deleted"), std::string::npos) << pane.Screen();
  EXPECT_EQ(Existing(tree, names), c.files);
}

INSTANTIATE_TEST_SUITE_P(Prompts, PasteInTmux, ::testing::ValuesIn(PastePrompts), PromptName);

}  // namespace
}  // namespace kolv
