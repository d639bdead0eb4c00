// Keys on a real terminal (a pseudo-terminal with libvterm as the screen):
// only a key pressed once its prompt is on the screen answers it; what the
// terminal reports on its own (mouse, focus) and Alt keys answer nothing; the
// terminal's modes while the program waits; keys from a pipe as they stand.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <signal.h>
#include <termios.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

constexpr char ListQuestion[] = "Delete these files? [Y/N] ";
constexpr char Pause[] = "More ... Press any key";

std::function<bool(const TerminalModel&)> Showing(const std::string& text) {
  return [text](const TerminalModel& terminal) { return Shows(terminal, text); };
}

std::string Question(const std::string& name) {
  return "   " + name + std::string(12 - name.size(), ' ') + " - Delete? [Y/N/Q] ";
}

// F00.BAK, F01.BAK, ... in the tree's root, and KEEP.TXT.
std::vector<std::string> AddFiles(TempTree& tree, int count) {
  std::vector<std::string> names = tree.AddNumberedFiles(count);
  tree.AddFile("KEEP.TXT", "keep");
  return names;
}

PtyLaunch In(const TempTree& tree, std::vector<std::string> arguments) {
  PtyLaunch launch;
  launch.workingDirectory = tree.Root();
  launch.arguments = std::move(arguments);
  return launch;
}

int Existing(const TempTree& tree, const std::vector<std::string>& names) {
  int count = 0;
  for (const std::string& name : names) count += tree.Exists(name) ? 1 : 0;
  return count;
}

void ExpectNormalEnd(PtyProgram& program) {
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0) << program.Screen().Text();
  EXPECT_TRUE(program.TerminalSettingsRestored());
}

// The prompt stands and the program waits for a key: nothing typed before
// has answered it.
void ExpectStillWaiting(PtyProgram& program, const std::string& prompt) {
  ASSERT_TRUE(program.WaitUntilWaitingForInput()) << program.Screen().Text();
  EXPECT_FALSE(program.Exited());
  EXPECT_TRUE(Shows(program.Screen(), prompt)) << program.Screen().Text();
}

// ---- reports and Alt keys at the list question ----

struct StrayInput {
  const char* name;
  std::string bytes;
  char answer;       // the real key pressed afterwards
  std::string rest = "";  // sent 100 ms after `bytes`, as a slow link delivers it
};

void PrintTo(const StrayInput& c, std::ostream* os) { *os << c.name; }

class StrayInputAtTheList : public ::testing::TestWithParam<StrayInput> {};

// A click at column 57 of an X10 mouse report is the byte 'Y'; Alt-Y is ESC
// and 'y'. Neither answers: the question goes on waiting, and the key
// pressed after it decides.
TEST_P(StrayInputAtTheList, AnswersNothingAndTheQuestionWaitsForAKey) {
  TempTree tree;
  const std::vector<std::string> names = AddFiles(tree, 2);
  PtyProgram program(In(tree, {"*.BAK"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();

  program.SendKeys(GetParam().bytes);
  if (!GetParam().rest.empty()) {
    // The gap the link makes: twice the wait for a lone ESC.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    program.SendKeys(GetParam().rest);
  }
  ExpectStillWaiting(program, ListQuestion);
  EXPECT_EQ(Existing(tree, names), 2);

  program.SendKeys(std::string(1, GetParam().answer));
  ExpectNormalEnd(program);
  EXPECT_EQ(Existing(tree, names), GetParam().answer == 'y' ? 0 : 2);
  EXPECT_TRUE(tree.Exists("KEEP.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, StrayInputAtTheList,
    ::testing::Values(StrayInput{"X10ClickAtColumn57", "\x1b[M Y(\x1b[M#Y(", 'n'},
                      StrayInput{"X10PayloadOfAnswers", "\x1b[MyYn", 'y'},
                      StrayInput{"X10Utf8Coordinates", "\x1b[M \xc3\x80Y", 'n'},
                      StrayInput{"SgrClickAtColumn57", "\x1b[<0;57;8M\x1b[<0;57;8m", 'y'},
                      StrayInput{"UrxvtClickAtColumn57", "\x1b[32;57;8M", 'n'},
                      StrayInput{"FocusOutAndIn", "\x1b[O\x1b[I", 'y'},
                      StrayInput{"AltY", "\x1by", 'n'},
                      StrayInput{"AltShiftY", "\x1bY", 'y'},
                      StrayInput{"AltN", "\x1bn", 'y'},
                      StrayInput{"CtrlAltUp", "\x1b[1;7A", 'n'},
                      StrayInput{"PasteOfAnAnswer", "\x1b[200~y\x1b[201~", 'n'},
                      StrayInput{"PasteOfLines", "\x1b[200~yes\ryes\r\x1b[201~", 'n'},
                      StrayInput{"X10ReportSplitByTheLink", "\x1b[", 'n', "M yy"},
                      StrayInput{"C1ReportSplitByTheLink", "\x9b", 'n', "M yy"},
                      StrayInput{"Utf8C1ReportSplitByTheLink", "\xc2\x9b", 'n', "M yy"},
                      StrayInput{"ReplySplitByTheLink", "\x1b]11;rgb:", 'n', "y/y/y\x07"},
                      StrayInput{"PasteSplitByTheLink", "\x1b[200~", 'n', "yes\x1b[201~"}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal that an earlier program left reporting the mouse and the focus
// is switched back before anything is drawn.
TEST(TerminalReports, AreSwitchedOffWhenTheProgramStarts) {
  TempTree tree;
  PtyLaunch launch = In(tree, {"/H"});
  launch.terminalLeftWith = "\x1b[?1003h\x1b[?1006h\x1b[?1004h";
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_EQ(program.Screen().MouseMode(), VTERM_PROP_MOUSE_MOVE);
  ASSERT_TRUE(program.WaitUntil(Showing("Command line usage:"))) << program.Screen().Text();
  EXPECT_EQ(program.Screen().MouseMode(), VTERM_PROP_MOUSE_NONE);
  const std::string& output = program.Output();
  const std::size_t firstDrawn = output.find("Kolv - Quindle");
  for (const char* mode : {"9", "1000", "1002", "1003", "1004", "1005", "1006", "1015"}) {
    const std::size_t off = output.find(std::string("\x1b[?") + mode + "l");
    EXPECT_NE(off, std::string::npos) << mode;
    EXPECT_LT(off, firstDrawn) << mode;
  }
  program.SendKeys("x");
  ExpectNormalEnd(program);
}

// ---- type-ahead ----

struct TypedAhead {
  const char* name;
  std::vector<std::string> arguments;
  int files;
  int directories;         // empty ones, to walk through with /S
  std::string typed;       // before the program starts
  const char* prompt;      // its first prompt, which must wait for a key
  std::string answers;     // then pressed one at a time, each at its prompt
  int left;                // *.BAK files left at the end
};

void PrintTo(const TypedAhead& c, std::ostream* os) { *os << c.name; }

class TypedBeforeThePrompt : public ::testing::TestWithParam<TypedAhead> {};

// Keys typed before the program has read anything sit in the terminal while
// it searches; its first prompt drops them and waits for a key of its own.
TEST_P(TypedBeforeThePrompt, AnswersNothing) {
  const TypedAhead& c = GetParam();
  TempTree tree;
  const std::vector<std::string> names = AddFiles(tree, c.files);
  for (int i = 0; i < c.directories; ++i) tree.AddDirectory("D" + std::to_string(i));
  PtyLaunch launch = In(tree, c.arguments);
  launch.typedAhead = c.typed;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(c.prompt))) << program.Screen().Text();
  ExpectStillWaiting(program, c.prompt);
  EXPECT_EQ(Existing(tree, names), c.files) << "deleted before a key was pressed";
  EXPECT_EQ(program.UnreadInput(), 0u) << "the keys typed ahead are dropped, not kept";

  for (char key : c.answers) program.SendKeys(std::string(1, key));
  ExpectNormalEnd(program);
  EXPECT_EQ(Existing(tree, names), c.left);
  EXPECT_TRUE(tree.Exists("KEEP.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, TypedBeforeThePrompt,
    ::testing::Values(
        TypedAhead{"ListQuestionAfterALongSearch", {"*.BAK", "/S"}, 2, 3000, "y", ListQuestion,
                   "y", 0},
        TypedAhead{"ListQuestionAnsweredNo", {"*.BAK", "/S"}, 2, 0, "yyyy", ListQuestion, "n", 2},
        TypedAhead{"ListPause", {"*.BAK"}, 12, 0, "yy", Pause, " n", 12},
        TypedAhead{"FirstFileQuestion", {"*.BAK", "/I"}, 2, 0, "yy", "Delete? [Y/N/Q]", "nq", 2},
        TypedAhead{"NothingFound", {"*.XYZ"}, 0, 0, "x", "No files found", "x", 0},
        TypedAhead{"UsageScreen", {"/H"}, 0, 0, "x", "Command line usage:", "x", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BurstCase {
  const char* name;
  std::vector<std::string> arguments;
  int files;
  std::string firstPrompt;
  std::string burst;        // taken in one read at the first prompt
  std::string nextPrompt;   // where the burst's first key leads
  int leftThen;             // *.BAK files left then
  std::string answers;      // pressed one at a time, each at its prompt
  int left;                 // at the end
};

void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

class KeysAheadOfTheNextPrompt : public ::testing::TestWithParam<BurstCase> {};

// Keys that came in with the one that answered a prompt (in the same read)
// were typed ahead of the next prompt: it drops them and waits.
TEST_P(KeysAheadOfTheNextPrompt, AnswerNothing) {
  const BurstCase& c = GetParam();
  TempTree tree;
  const std::vector<std::string> names = AddFiles(tree, c.files);
  PtyProgram program(In(tree, c.arguments));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(c.firstPrompt))) << program.Screen().Text();

  program.SendKeysInOneRead(c.burst);
  ASSERT_TRUE(program.WaitUntil(Showing(c.nextPrompt))) << program.Screen().Text();
  ExpectStillWaiting(program, c.nextPrompt);
  EXPECT_EQ(Existing(tree, names), c.leftThen);

  for (char key : c.answers) program.SendKeys(std::string(1, key));
  ExpectNormalEnd(program);
  EXPECT_EQ(Existing(tree, names), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, KeysAheadOfTheNextPrompt,
    ::testing::Values(
        BurstCase{"PauseKeyThenY", {"*.BAK"}, 12, Pause, " y", ListQuestion, 12, "y", 0},
        // The second page ends with F24.BAK.
        BurstCase{"PauseKeyThenPauseKeys", {"*.BAK"}, 26, Pause, "x   y", "F24.BAK", 26, " n",
                  26},
        BurstCase{"YesThenYesAtTheNextFile", {"*.BAK", "/I"}, 2, Question("F00.BAK"), "yy",
                  Question("F01.BAK"), 1, "n", 1},
        BurstCase{"IgnoredKeysYesThenAnswers", {"*.BAK", "/I"}, 2, Question("F00.BAK"),
                  "x\x1b[Aynq", Question("F01.BAK"), 1, "y", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a way out of a long list ----

class PauseWayOut : public ::testing::TestWithParam<std::string> {};

// Q and Esc at a pause end the list as N at the question does: the rest of
// the list and the question never shown, nothing deleted.
TEST_P(PauseWayOut, EndsTheListWithNothingDeleted) {
  TempTree tree;
  const std::vector<std::string> names = AddFiles(tree, 40);
  PtyProgram program(In(tree, {"*.BAK"}));
  ASSERT_EQ(program.StartError(), "");
  program.Watch(ListQuestion);
  program.Watch("F12.BAK");
  ASSERT_TRUE(program.WaitUntil(Showing(Pause))) << program.Screen().Text();
  program.SendKeys(GetParam());
  ExpectNormalEnd(program);
  EXPECT_FALSE(program.Showed(ListQuestion));
  EXPECT_FALSE(program.Showed("F12.BAK")) << "the second page was shown";
  EXPECT_EQ(program.AfterAlternateScreen(), "kolv: no files deleted\r\n");
  EXPECT_EQ(Existing(tree, names), 40);
  EXPECT_TRUE(tree.Exists("KEEP.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Keys, PauseWayOut, ::testing::Values("q", "Q", "\x1b"),
                         [](const auto& info) {
                           return std::string(info.param == "\x1b" ? "Esc" : info.param);
                         });

// Y at a pause answers nothing: the page turns and the question waits.
TEST(PauseKeys, YTurnsThePageAndNeverAnswers) {
  TempTree tree;
  const std::vector<std::string> names = AddFiles(tree, 12);
  PtyProgram program(In(tree, {"*.BAK"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(Pause))) << program.Screen().Text();
  program.SendKeys("y");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  ExpectStillWaiting(program, ListQuestion);
  EXPECT_FALSE(Shows(program.Screen(), Pause)) << program.Screen().Text();
  EXPECT_EQ(Existing(tree, names), 12);
  program.SendKeys("n");
  ExpectNormalEnd(program);
  EXPECT_EQ(program.AfterAlternateScreen(), "kolv: no files deleted\r\n");
  EXPECT_EQ(Existing(tree, names), 12);
}

// ---- keys from a pipe ----

// `yes | kolv`: a pipe's bytes are answers as they stand, every pause and
// the question, however early they came.
TEST(PipedKeys, AnswerEveryPauseAndTheQuestion) {
  TempTree tree;
  const std::vector<std::string> names = AddFiles(tree, 40);
  PtyLaunch launch = In(tree, {"*.BAK"});
  launch.input = KeyInput::Pipe;
  launch.pipedKeys = std::string(512, 'y');
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  program.Watch(Pause);
  ExpectNormalEnd(program);
  EXPECT_TRUE(program.Showed(Pause));
  EXPECT_EQ(Existing(tree, names), 0);
  EXPECT_TRUE(tree.Exists("KEEP.TXT"));
}

TEST(PipedKeys, AnswerEveryFileQuestion) {
  TempTree tree;
  const std::vector<std::string> names = AddFiles(tree, 5);
  PtyLaunch launch = In(tree, {"*.BAK", "/I"});
  launch.input = KeyInput::Pipe;
  launch.pipedKeys = "yxnyyy";
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ExpectNormalEnd(program);
  EXPECT_EQ(Existing(tree, names), 1);
  EXPECT_TRUE(tree.Exists("F01.BAK"));
}

// ---- the terminal's modes ----

// While a question waits the terminal gives every byte as it comes: no line
// editing, no echo, no signals from Ctrl-C, and a break is no NUL key.
TEST(TerminalModes, AtTheQuestionTheTerminalIsRaw) {
  TempTree tree;
  AddFiles(tree, 1);
  PtyProgram program(In(tree, {"*.BAK"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  const termios modes = program.TerminalSettings();
  EXPECT_NE(modes.c_iflag & IGNBRK, 0u);
  EXPECT_EQ(modes.c_lflag & ICANON, 0u);
  EXPECT_EQ(modes.c_lflag & ECHO, 0u);
  EXPECT_EQ(modes.c_lflag & ISIG, 0u);
  program.SendKeys("n");
  ExpectNormalEnd(program);
  EXPECT_TRUE(tree.Exists("F00.BAK"));
}

// Keys from a pipe, the screen on the terminal: what is typed on the terminal
// meanwhile is not echoed over the screen, and the terminal gets its echo
// back at the end.
TEST(TerminalModes, WithKeysFromAPipeTypingIsNotEchoed) {
  TempTree tree;
  AddFiles(tree, 1);
  PtyLaunch launch = In(tree, {"*.BAK"});
  launch.input = KeyInput::Pipe;
  launch.pipeStaysOpen = true;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_EQ(program.TerminalSettings().c_lflag & ECHO, 0u);

  // A whole line, so that the terminal counts it as input once it took it.
  const std::string typed = "zqxjvw";
  program.TypeAhead(typed + "\r");
  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel&) {
    return program.UnreadInput() >= typed.size() + 1;
  }));
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_EQ(program.Output().find(typed), std::string::npos);
  EXPECT_FALSE(Shows(program.Screen(), typed)) << program.Screen().Text();

  program.SendPipedKeys("n");
  program.EndPipe();
  ExpectNormalEnd(program);
  EXPECT_TRUE(tree.Exists("F00.BAK"));
}

}  // namespace
}  // namespace kolv
