// The record of the built program on a real terminal: with standard error in
// a file, the list before its question and each file removed or refused, byte
// for byte under its host path, for names a shell must be careful with; with
// standard error on the screen's terminal, nothing of it there.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// Three files of one kind in WORK, in the order the listing gives them (host
// name bytes); the last is read-only, refused when its turn comes.
struct NameRow {
  const char* label;
  std::vector<std::string> names;
  // Each name's quoted form after "'/real/path/WORK/", up to its end.
  std::vector<std::string> quotedTails;
};

void PrintTo(const NameRow& row, std::ostream* out) { *out << row.label; }

const NameRow NameRows[] = {
    {"Blanks",
     {"MEETING notes.bak", "two  blanks.bak", "z z.bak"},
     {"MEETING notes.bak'", "two  blanks.bak'", "z z.bak'"}},
    {"SingleQuotes",
     {"''.bak", "it's.bak", "z'z.bak"},
     {"'$'\\'\\'''.bak'", "it'$'\\'''s.bak'", "z'$'\\'''z.bak'"}},
    {"Newlines",
     {"line\nbreak.bak", "two\n\nlines.bak", "z\nz.bak"},
     {"line'$'\\n''break.bak'", "two'$'\\n\\n''lines.bak'", "z'$'\\n''z.bak'"}},
    {"InvalidUtf8",
     {"caf\xc3\xa9.bak", "na\xffve.bak", "z\xc2\x9bz.bak"},
     {"caf\xc3\xa9.bak'", "na'$'\\377''ve.bak'", "z'$'\\302\\233''z.bak'"}},
};

class RecordOnStandardError : public ::testing::TestWithParam<NameRow> {};

TEST_P(RecordOnStandardError, HoldsTheListTheRemovedFilesAndTheRefusal) {
  const NameRow& row = GetParam();
  TempTree tree;
  for (const std::string& name : row.names) tree.AddFile("WORK/" + name, "x");
  tree.MakeReadOnly("WORK/" + row.names[2]);
  const std::string work = RealPath(tree.Path("WORK"));
  for (char c : work) ASSERT_TRUE(c > ' ' && c < 0x7F && c != '\'') << work;
  std::vector<std::string> quoted;
  for (const std::string& tail : row.quotedTails) quoted.push_back("'" + work + "/" + tail);

  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"*.BAK"};
  launch.errorFile = tree.Path("record.txt");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(
      [](const TerminalModel& t) { return Shows(t, "Delete these files? [Y/N]"); }))
      << program.Screen().Text();
  // The list is there while the question waits.
  const std::string list =
      "kolv: listed 3 files\n" + quoted[0] + "\n" + quoted[1] + "\n" + quoted[2] + "\n";
  EXPECT_EQ(FileBytes(launch.errorFile), list);

  program.SendKeys("y");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  EXPECT_TRUE(Shows(program.Screen(), "Erase : access denied (")) << program.Screen().Text();
  EXPECT_EQ(FileBytes(launch.errorFile), list + "removed " + quoted[0] + "\nremoved " + quoted[1] +
                                             "\nkolv: cannot remove " + quoted[2] +
                                             ": Permission denied\n");
  EXPECT_FALSE(tree.Exists("WORK/" + row.names[0]));
  EXPECT_FALSE(tree.Exists("WORK/" + row.names[1]));
  EXPECT_TRUE(tree.Exists("WORK/" + row.names[2]));
}

INSTANTIATE_TEST_SUITE_P(Names, RecordOnStandardError, ::testing::ValuesIn(NameRows),
                         [](const ::testing::TestParamInfo<NameRow>& info) {
                           return std::string(info.param.label);
                         });

// The manual's look without deleting: `yes n | kolv '*.BAK' /S 2>found.txt`
// keeps every file and leaves their host paths in the file.
TEST(RecordOnStandardError, LookingWithoutDeletingLeavesTheListAndEveryFile) {
  TempTree tree;
  tree.AddFile("WORK/Long File Name.bak");
  tree.AddFile("WORK/old/a.bak");
  const std::string work = RealPath(tree.Path("WORK"));
  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"*.BAK", "/S"};
  launch.input = KeyInput::Pipe;
  launch.pipedKeys = "nnnn";
  launch.errorFile = tree.Path("found.txt");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(FileBytes(launch.errorFile), "kolv: listed 2 files\n'" + work +
                                             "/Long File Name.bak'\n'" + work + "/old/a.bak'\n");
  EXPECT_TRUE(tree.Exists("WORK/Long File Name.bak"));
  EXPECT_TRUE(tree.Exists("WORK/old/a.bak"));
}

// Standard error on the terminal the screen is drawn on, however it was
// opened or wherever standard output goes: the screen says it all, and no
// line of the record reaches the terminal; what stays there once the run
// has ended is the closing lines alone.
struct ScreenTerminalCase {
  const char* label;
  const char* mode;          // the verification switch, "" for the list's question
  bool outputToFile;         // kolv '*.BAK' > log.txt: the screen through /dev/tty
  bool errorThroughDevTty;   // 2>/dev/tty
};

void PrintTo(const ScreenTerminalCase& c, std::ostream* out) { *out << c.label; }

class RecordOnTheScreensTerminal : public ::testing::TestWithParam<ScreenTerminalCase> {};

TEST_P(RecordOnTheScreensTerminal, WritesNothingThere) {
  const ScreenTerminalCase& c = GetParam();
  TempTree tree;
  tree.AddFile("WORK/MEETING notes.bak");
  tree.AddFile("WORK/z.bak");
  tree.MakeReadOnly("WORK/z.bak");
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Path("WORK"));
  launch.arguments = {"*.BAK"};
  if (*c.mode != '\0') launch.arguments.push_back(c.mode);
  if (c.outputToFile) launch.outputFile = tree.Path("log.txt");
  launch.errorThroughDevTty = c.errorThroughDevTty;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  if (*c.mode == '\0') {
    ASSERT_TRUE(program.WaitUntil(
        [](const TerminalModel& t) { return Shows(t, "Delete these files? [Y/N]"); }))
        << program.Screen().Text();
    program.SendKeys("y");
  }
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  EXPECT_FALSE(tree.Exists("WORK/MEETING notes.bak"));
  // The screen shows the host name beside its tail name; the record's host
  // path never comes.
  const std::string drawn = program.BeforeLeavingAlternateScreen();
  for (const char* part : {"removed", "listed", "kolv:", "cannot remove", "WORK/MEETING", "'"})
    EXPECT_EQ(drawn.find(part), std::string::npos) << part;
  EXPECT_TRUE(Shows(program.ScreenAsLeft(), "Erase : access denied (")) << program.ScreenAsLeft().Text();
  const std::string closing = program.AfterAlternateScreen();
  EXPECT_EQ(closing.rfind("Erase : access denied (C:\\", 0), 0u) << closing;
  // The refusal's reason stays too: the line the record would have held.
  const std::string end = "\\Z.BAK)\r\nkolv: deleted 1 file\r\nkolv: cannot remove '" +
                          RealPath(tree.Path("WORK/z.bak")) + "': Permission denied\r\n";
  EXPECT_TRUE(closing.size() > end.size() &&
              closing.compare(closing.size() - end.size(), end.size(), end) == 0)
      << closing;
  if (c.outputToFile) {
    const std::string log = FileBytes(tree.Path("log.txt"));
    EXPECT_EQ(log.rfind("Erase : access denied (C:\\", 0), 0u) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Opened, RecordOnTheScreensTerminal,
    ::testing::Values(ScreenTerminalCase{"NoVerify", "/N", false, false},
                      ScreenTerminalCase{"List", "", false, false},
                      ScreenTerminalCase{"OutputToAFile", "/N", true, false},
                      ScreenTerminalCase{"ListOutputToAFile", "", true, false},
                      ScreenTerminalCase{"ErrorThroughDevTty", "/N", false, true},
                      ScreenTerminalCase{"ListErrorThroughDevTty", "", false, true},
                      ScreenTerminalCase{"BothThroughDevTty", "", true, true}),
    [](const ::testing::TestParamInfo<ScreenTerminalCase>& info) {
      return std::string(info.param.label);
    });

// ---- the record and the deletion under way ----

// A tree of `count` files whose names make long record lines, and their
// real host paths.
std::vector<std::string> LongNamedFiles(TempTree& tree, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "_%04d.bak", i);
    const std::string file = "WORK/" + std::string(100, 'x') + name;
    tree.AddFile(file, "x");
    paths.push_back(RealPath(tree.Path("WORK")) + "/" + file.substr(5));
  }
  return paths;
}

// The paths of the record's "removed" lines, each as it stands between its
// quotes (the names here need no other quoting); a line of any other form
// is a failure.
std::set<std::string> RemovedPaths(const std::string& record) {
  std::set<std::string> paths;
  std::size_t at = 0;
  for (std::size_t end; (end = record.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = record.substr(at, end - at);
    if (line.rfind("removed '", 0) == 0 && line.back() == '\'') {
      EXPECT_TRUE(paths.insert(line.substr(9, line.size() - 10)).second) << "twice: " << line;
    } else {
      ADD_FAILURE() << "not a removed line: " << line;
    }
  }
  EXPECT_EQ(at, record.size()) << "a line cut short";
  return paths;
}

std::set<std::string> Gone(const std::vector<std::string>& paths) {
  std::set<std::string> gone;
  for (const std::string& path : paths)
    if (access(path.c_str(), F_OK) != 0) gone.insert(path);
  return gone;
}

// Standard error a pipe the reader has stopped reading: the program waits
// in the write of a file's line, the file already erased, when the signal
// comes. The line still arrives once the pipe is read: no file is gone
// without its line, and no line stands for a file that is still there.
TEST(RecordUnderASignal, AFileErasedWhileItsLineWaitsKeepsItsLine) {
  TempTree tree;
  const std::vector<std::string> paths = LongNamedFiles(tree, 2000);
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Path("WORK"));
  launch.arguments = {"*.BAK", "/N"};
  launch.errorPipe = true;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntilErrorPipeFull()) << program.Screen().Text();
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.ReadErrorPipe());
  EXPECT_EQ(program.TermSignal(), SIGTERM);
  const std::set<std::string> gone = Gone(paths);
  EXPECT_GT(gone.size(), 0u);
  EXPECT_LT(gone.size(), paths.size());
  EXPECT_EQ(RemovedPaths(program.ErrorText()), gone);
}

// SIGTERM at a different point of each of a few runs of /N: whatever line
// or unlink it lands in, the record's lines and the files gone match.
TEST(RecordUnderASignal, LinesAndDeletedFilesMatchWhereverSigtermLands) {
  int signalled = 0;
  for (std::size_t lines : {1, 40, 300, 900, 1700}) {
    TempTree tree;
    const std::vector<std::string> paths = LongNamedFiles(tree, 2000);
    PtyLaunch launch;
    launch.workingDirectory = RealPath(tree.Path("WORK"));
    launch.arguments = {"*.BAK", "/N"};
    launch.errorFile = tree.Path("record.txt");
    PtyProgram program(launch);
    ASSERT_EQ(program.StartError(), "");
    const std::string record = launch.errorFile;
    program.WaitUntil([&](const TerminalModel&) {
      const std::string text = FileBytes(record);
      return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
    });
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForExit());
    if (program.TermSignal() == SIGTERM) ++signalled;
    EXPECT_EQ(RemovedPaths(FileBytes(record)), Gone(paths)) << "after " << lines << " lines";
  }
  EXPECT_GT(signalled, 0) << "every run was over before its signal";
}

// Standard error a non-blocking pipe whose reader comes late: the program
// waits for room and goes on; every line arrives, none is given up.
TEST(RecordOnANonBlockingPipe, EveryLineArrivesThoughItIsReadLate) {
  TempTree tree;
  const std::vector<std::string> paths = LongNamedFiles(tree, 2000);
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Path("WORK"));
  launch.arguments = {"*.BAK", "/N"};
  launch.errorPipe = true;
  launch.errorPipeNonBlocking = true;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  EXPECT_TRUE(program.WaitUntilErrorPipeFull()) << "the program did not wait for the pipe";
  ASSERT_TRUE(program.ReadErrorPipe());
  EXPECT_EQ(program.ExitCode(), 0);
  const std::set<std::string> gone = Gone(paths);
  EXPECT_EQ(gone.size(), paths.size());
  EXPECT_EQ(RemovedPaths(program.ErrorText()), gone);
}

}  // namespace
}  // namespace kolv
