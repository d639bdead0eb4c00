// The typical run of the built program on a real terminal (a pseudo-terminal
// with libvterm as the screen): a WORK tree with A.BAK, B.BAK and OLD\X.BAK,
// `kolv *.BAK /S`, answered at the list question and file by file; the screen
// at each prompt, the files on disk afterwards, and how the terminal is left.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// The WORK tree, in a tree of its own whose DOS path the screens show.
void MakeWork(TempTree& tree) {
  for (const char* file : {"WORK/A.BAK", "WORK/B.BAK", "WORK/OLD/X.BAK", "WORK/KEEP.TXT"})
    tree.AddFile(file);
}

// A work window row (1 to 14) as the terminal shows it: frame, text, frame.
std::string WorkRow(const std::string& text) {
  return "     │" + text + std::string(69 - text.size(), ' ') + "│";
}

// The whole work window and its title holding these rows (the rest blank).
bool ShowsWork(const TerminalModel& terminal, const std::string& title,
               const std::vector<std::string>& rows) {
  const std::string top = "     ┌" + title;
  if (!terminal.TextAt(5, 0, top)) return false;
  for (int row = 1; row <= 14; ++row) {
    const std::string text = row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
    if (terminal.RowText(5 + row) != WorkRow(text)) return false;
  }
  return true;
}

std::string Dump(const TerminalModel& terminal) { return '\n' + terminal.Text(); }

const char Banner[] =
    "\n"
    "     ┌─────────────────────────────────────────────────────────────────────┐\n"
    "     │      Kolv - Quindle                                                 │\n"
    "     └─────────────────────────────────────────────────────────────────────┘\n";

void ExpectBannerAndEmptyMargins(const TerminalModel& terminal) {
  std::string top;
  for (int row = 0; row < 4; ++row) top += terminal.RowText(row) + "\n";
  EXPECT_EQ(top, Banner);
  EXPECT_EQ(terminal.RowText(4), "");
  for (int row = 21; row < 25; ++row) EXPECT_EQ(terminal.RowText(row), "") << row;
}

// The program ended normally: its screen left blank with the cursor at the
// top-left, exit code 0, the terminal as it was found (the shell's screen,
// blank in these runs) with the closing line below what it had.
void ExpectCleanEnd(PtyProgram& program, const std::string& closingLine) {
  ASSERT_TRUE(program.WaitForExit()) << Dump(program.Screen());
  EXPECT_EQ(program.ExitCode(), 0);
  const TerminalModel& left = program.ScreenAsLeft();
  for (int row = 0; row < left.Rows(); ++row) EXPECT_EQ(left.RowText(row), "") << Dump(left);
  EXPECT_EQ(left.Attr(10, 40), 0x0F);
  EXPECT_EQ(left.CursorRow(), 0);
  EXPECT_EQ(left.CursorColumn(), 0);
  EXPECT_TRUE(program.RestoredThenClosingLines());
  const TerminalModel& terminal = program.Screen();
  EXPECT_EQ(terminal.Text(), closingLine + "\n" + std::string(24, '\n')) << Dump(terminal);
  EXPECT_EQ(terminal.CursorRow(), 1);
  EXPECT_EQ(terminal.CursorColumn(), 0);
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_TRUE(program.TerminalSettingsRestored());
  EXPECT_EQ(program.UnreadInput(), 0u);
}

class WorkTreeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeWork(tree);
    work = DosDirectory(tree.Path("WORK"));
    if (work.empty()) GTEST_SKIP() << "the temp directory's path has no plain 8.3 form";
  }

  std::vector<std::string> ListRows() const {
    return {work, "   A.BAK", "   B.BAK", work + "OLD\\", "   X.BAK", "",
            "Delete these files? [Y/N]"};
  }

  TempTree tree{TempTree::Place::DosNamedInTmp};
  std::string work;
};

const char ListTitle[] = " Files To Be Deleted ─";
const char FileTitle[] = " Verify Files To Be Deleted ─";

TEST_F(WorkTreeRun, YesAtTheListDeletesEveryFile) {
  PtyProgram program(tree.Path("WORK"), {"*.BAK", "/S"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel& t) {
    return ShowsWork(t, ListTitle, ListRows());
  })) << Dump(program.Screen());
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  const TerminalModel& terminal = program.Screen();
  ExpectBannerAndEmptyMargins(terminal);
  EXPECT_EQ(terminal.RowText(5),
            "     ┌ Files To Be Deleted ────────────────────────────────────────────────┐");
  // The cursor waits right after the question; colours of frame and text.
  EXPECT_EQ(terminal.CursorRow(), 12);
  EXPECT_EQ(terminal.CursorColumn(), 32);
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.Attr(5, 8), 0x1E);
  EXPECT_EQ(terminal.Attr(12, 6), 0x1F);
  // Nothing is deleted before the answer.
  EXPECT_TRUE(tree.Exists("WORK/A.BAK"));

  program.SendKeys("y");
  ExpectCleanEnd(program, "kolv: deleted 3 files");
  EXPECT_FALSE(tree.Exists("WORK/A.BAK"));
  EXPECT_FALSE(tree.Exists("WORK/B.BAK"));
  EXPECT_FALSE(tree.Exists("WORK/OLD/X.BAK"));
  EXPECT_TRUE(tree.Exists("WORK/OLD"));
  EXPECT_TRUE(tree.Exists("WORK/KEEP.TXT"));
}

TEST_F(WorkTreeRun, NoAtTheListKeepsEveryFile) {
  PtyProgram program(tree.Path("WORK"), {"*.BAK", "/S"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel& t) {
    return ShowsWork(t, ListTitle, ListRows());
  })) << Dump(program.Screen());
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  // Keys that do not answer leave the question standing, unchanged.
  program.SendKeys("q\r\x1b[A\x03\x04");
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_FALSE(program.Exited());
  EXPECT_TRUE(ShowsWork(program.Screen(), ListTitle, ListRows())) << Dump(program.Screen());
  program.SendKeys("n");
  ExpectCleanEnd(program, "kolv: no files deleted");
  EXPECT_TRUE(tree.Exists("WORK/A.BAK"));
  EXPECT_TRUE(tree.Exists("WORK/B.BAK"));
  EXPECT_TRUE(tree.Exists("WORK/OLD/X.BAK"));
}

// The run on the terminal's alternate screen: what the shell had shows
// again once it ends, untouched, with the closing line below it, where the
// shell's next prompt follows.
TEST_F(WorkTreeRun, TheShellsLinesStayAboveTheClosingLine) {
  const std::string shell = "$ ls\r\nA.BAK  B.BAK  KEEP.TXT  OLD\r\n$ kolv '*.BAK' /S\r\n";
  PtyLaunch launch;
  launch.workingDirectory = tree.Path("WORK");
  launch.arguments = {"*.BAK", "/S"};
  launch.terminalLeftWith = shell;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel& t) {
    return ShowsWork(t, ListTitle, ListRows());
  })) << Dump(program.Screen());
  EXPECT_FALSE(Shows(program.Screen(), "KEEP.TXT")) << Dump(program.Screen());
  program.SendKeys("y");
  ASSERT_TRUE(program.WaitForExit()) << Dump(program.Screen());
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(program.Screen().Text(), "$ ls\nA.BAK  B.BAK  KEEP.TXT  OLD\n$ kolv '*.BAK' /S\n"
                                     "kolv: deleted 3 files\n" +
                                         std::string(21, '\n'))
      << Dump(program.Screen());
  EXPECT_EQ(program.Screen().CursorRow(), 4);
  EXPECT_EQ(program.Screen().CursorColumn(), 0);
  EXPECT_TRUE(program.TerminalSettingsRestored());
}

TEST_F(WorkTreeRun, IndividualVerificationAnsweredYesNoQuit) {
  const std::string askA = "   A.BAK        - Delete? [Y/N/Q] ";
  const std::string askB = "   B.BAK        - Delete? [Y/N/Q] ";
  const std::string askX = "   X.BAK        - Delete? [Y/N/Q] ";
  PtyProgram program(tree.Path("WORK"), {"*.BAK", "/S", "/I"});
  ASSERT_EQ(program.StartError(), "");

  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel& t) {
    return ShowsWork(t, FileTitle, {work, askA});
  })) << Dump(program.Screen());
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  ExpectBannerAndEmptyMargins(program.Screen());
  EXPECT_EQ(program.Screen().CursorRow(), 7);
  EXPECT_EQ(program.Screen().CursorColumn(), 40);
  EXPECT_TRUE(tree.Exists("WORK/A.BAK"));

  program.SendKeys("y");
  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel& t) {
    return ShowsWork(t, FileTitle, {work, askA + "Y", askB});
  })) << Dump(program.Screen());
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_FALSE(tree.Exists("WORK/A.BAK")) << "deleted at its answer";
  EXPECT_EQ(program.Screen().CursorRow(), 8);
  EXPECT_EQ(program.Screen().CursorColumn(), 40);

  program.SendKeys("n");
  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel& t) {
    return ShowsWork(t, FileTitle, {work, askA + "Y", askB + "N", work + "OLD\\", askX});
  })) << Dump(program.Screen());
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_EQ(program.Screen().CursorRow(), 10);
  EXPECT_EQ(program.Screen().CursorColumn(), 40);

  program.SendKeys("q");
  ExpectCleanEnd(program, "kolv: deleted 1 file");
  EXPECT_FALSE(tree.Exists("WORK/A.BAK"));
  EXPECT_TRUE(tree.Exists("WORK/B.BAK"));
  EXPECT_TRUE(tree.Exists("WORK/OLD/X.BAK"));
}

// A refused deletion: the windows stay, the report stands at the cursor, on
// the row below the failing file's line, and the exit code is 1.
TEST_F(WorkTreeRun, ARefusedFileLeavesTheWindowsAndTheReport) {
  ASSERT_EQ(chmod(tree.Path("WORK/B.BAK").c_str(), 0444), 0);
  PtyProgram program(tree.Path("WORK"), {"*.BAK", "/S", "/N"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << Dump(program.Screen());
  EXPECT_EQ(program.ExitCode(), 1);
  const TerminalModel& terminal = program.ScreenAsLeft();
  ExpectBannerAndEmptyMargins(terminal);
  EXPECT_TRUE(terminal.TextAt(5, 5, "┌ Deleting ... ─")) << Dump(terminal);
  EXPECT_EQ(terminal.RowText(6), WorkRow(work));
  EXPECT_EQ(terminal.RowText(7), WorkRow("   A.BAK"));
  EXPECT_EQ(terminal.RowText(8), WorkRow("   B.BAK"));
  const std::string report = "Erase : access denied (" + work + "B.BAK)";
  EXPECT_TRUE(terminal.TextAt(9, 6, report)) << Dump(terminal);
  EXPECT_TRUE(terminal.TextAt(9, 5, "│"));
  EXPECT_TRUE(program.TerminalSettingsRestored());
  // What stays on the terminal: the report again, what was deleted, and why
  // the file was refused.
  EXPECT_EQ(program.Screen().Text(), report + "\nkolv: deleted 1 file\nkolv: cannot remove '" +
                                         RealPath(tree.Path("WORK/B.BAK")) + "': Permission denied\n" +
                                         std::string(22, '\n'))
      << Dump(program.Screen());
  EXPECT_FALSE(tree.Exists("WORK/A.BAK"));
  EXPECT_TRUE(tree.Exists("WORK/B.BAK"));
  EXPECT_TRUE(tree.Exists("WORK/OLD/X.BAK"));
}

struct PipedResult {
  int exitCode = -1;
  std::string output;  // standard output
};

// The program with its keys from a pipe and its standard output into one, in
// a session without a terminal, so the screen is drawn nowhere; TERM as the
// tests have it unless `term` says ("dumb", "" for empty, nullptr: unset).
PipedResult RunPiped(const std::string& directory, const std::vector<std::string>& arguments,
                     const std::string& keys, const char* term = "xterm-256color") {
  PipedResult result;
  int in[2], out[2];
  if (pipe(in) != 0) return result;
  if (pipe(out) != 0) return result;
  const std::string binary = KolvBinary();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& word : ProgramTuning()) argv.push_back(const_cast<char*>(word.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    if (chdir(directory.c_str()) != 0) _exit(127);
    if (term != nullptr)
      setenv("TERM", term, 1);
    else
      unsetenv("TERM");
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // A program that ended early must not end the test with SIGPIPE.
  struct sigaction ignore{}, saved{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  const ssize_t written = keys.empty() ? 0 : write(in[1], keys.data(), keys.size());
  EXPECT_EQ(written, static_cast<ssize_t>(keys.size()));
  close(in[1]);
  sigaction(SIGPIPE, &saved, nullptr);
  char buffer[512];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, got);
  close(out[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

struct PipedCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string keys;
  const char* kept;  // A.BAK, B.BAK, OLD\X.BAK: k kept, d deleted
  // TERM, which with no terminal to draw on is never read.
  const char* term = "xterm-256color";
};

void PrintTo(const PipedCase& c, std::ostream* os) { *os << c.name; }

class PipedKeys : public ::testing::TestWithParam<PipedCase> {};

// Keys from a pipe answer as typed ones do; once the input ends every wait
// ends at once and nothing is deleted without an answer.
TEST_P(PipedKeys, AnswerAndEndOfInputKeepsFiles) {
  TempTree tree(TempTree::Place::DosNamedInTmp);
  MakeWork(tree);
  const PipedCase& c = GetParam();
  PipedResult result = RunPiped(tree.Path("WORK"), c.arguments, c.keys, c.term);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(tree.Exists("WORK/A.BAK"), c.kept[0] == 'k');
  EXPECT_EQ(tree.Exists("WORK/B.BAK"), c.kept[1] == 'k');
  EXPECT_EQ(tree.Exists("WORK/OLD/X.BAK"), c.kept[2] == 'k');
  EXPECT_TRUE(tree.Exists("WORK/KEEP.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Input, PipedKeys,
    ::testing::Values(PipedCase{"list_y", {"*.BAK", "/S"}, "y", "ddd"},
                      PipedCase{"list_n", {"*.BAK", "/S"}, "n", "kkk"},
                      PipedCase{"list_no_input", {"*.BAK", "/S"}, "", "kkk"},
                      PipedCase{"list_ignored_keys_only", {"*.BAK", "/S"}, "q\r\x1b", "kkk"},
                      PipedCase{"individual_y_then_end", {"*.BAK", "/S", "/I"}, "y", "dkk"},
                      PipedCase{"individual_no_input", {"*.BAK", "/S", "/I"}, "", "kkk"},
                      PipedCase{"no_verify", {"*.BAK", "/S", "/N"}, "", "ddd"},
                      PipedCase{"nothing_found", {"*.XYZ"}, "", "kkk"},
                      PipedCase{"dumb_list_y", {"*.BAK", "/S"}, "y", "ddd", "dumb"},
                      PipedCase{"dumb_list_n", {"*.BAK", "/S"}, "n", "kkk", "dumb"},
                      PipedCase{"unset_individual_y", {"*.BAK", "/S", "/I"}, "y", "dkk", nullptr},
                      PipedCase{"empty_no_verify", {"*.BAK", "/S", "/N"}, "", "ddd", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PipedRefusal, TheReportIsAllOfStandardOutput) {
  TempTree tree(TempTree::Place::DosNamedInTmp);
  MakeWork(tree);
  const std::string work = DosDirectory(tree.Path("WORK"));
  if (work.empty()) GTEST_SKIP() << "the temp directory's path has no plain 8.3 form";
  ASSERT_EQ(chmod(tree.Path("WORK/B.BAK").c_str(), 0444), 0);
  PipedResult result = RunPiped(tree.Path("WORK"), {"*.BAK", "/S"}, "y");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Erase : access denied (" + work + "B.BAK)\n");
  EXPECT_FALSE(tree.Exists("WORK/A.BAK"));
  EXPECT_TRUE(tree.Exists("WORK/B.BAK"));
  EXPECT_TRUE(tree.Exists("WORK/OLD/X.BAK"));
}

}  // namespace
}  // namespace kolv
