// --dry-run of the built program on a real terminal (a pseudo-terminal with
// libvterm as the screen): the list a declined run records, on standard
// output, with no screen drawn, no key read and nothing deleted; and the
// write errors of what the program answers on standard output.

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

const std::vector<std::string> TreeFiles = {"a.bak", "b.BAK", "keep.txt", "sub/c.bak", "sub/deeper/e.BAK",
                                            "locked/d.bak"};

void MakeTree(TempTree& tree) {
  ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
  for (const std::string& file : TreeFiles) tree.AddFile(file, "x");
}

void ExpectTreeUntouched(const TempTree& tree) {
  for (const std::string& file : TreeFiles) EXPECT_TRUE(tree.Exists(file)) << file;
}

// The names in a directory, "." and ".." left out.
std::vector<std::string> EntriesOf(const std::string& path) {
  std::vector<std::string> names;
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return names;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(directory);
  return names;
}

struct DryRunCase {
  const char* name;
  std::vector<std::string> arguments;  // beside --dry-run
  std::vector<std::string> declined;   // the run answered N whose record it must list
  bool locked;                         // locked/ cannot be read (as another user when root)
};

void PrintTo(const DryRunCase& c, std::ostream* os) { *os << c.name; }

class DryRunOnTerminal : public ::testing::TestWithParam<DryRunCase> {};

TEST_P(DryRunOnTerminal, ListsWhatADeclinedRunListsAndDeletesNothing) {
  const DryRunCase& c = GetParam();
  TempTree tree;
  MakeTree(tree);
  if (c.locked) {
    ASSERT_EQ(chmod(tree.Path("locked").c_str(), 0), 0);
  }
  TempTree home;
  ASSERT_EQ(chmod(home.Root().c_str(), 0777), 0);
  const std::vector<std::string> environment = {"HOME=" + home.Root(), "XDG_DATA_HOME=" + home.Root() + "/data"};
  TempTree out;
  ASSERT_EQ(chmod(out.Root().c_str(), 0777), 0);

  PtyLaunch declined;
  declined.workingDirectory = RealPath(tree.Root());
  declined.arguments = c.declined;
  declined.input = KeyInput::Pipe;
  declined.pipedKeys = "n";
  declined.errorFile = out.Path("declined.txt");
  declined.unprivileged = c.locked && geteuid() == 0;
  declined.environment = environment;
  {
    PtyProgram program(declined);
    ASSERT_EQ(program.StartError(), "");
    ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
    ASSERT_EQ(program.ExitCode(), 0);
  }
  const std::string record = out.Contents("declined.txt");
  ASSERT_NE(record.find("kolv: listed "), std::string::npos) << record;
  if (c.locked) {
    EXPECT_EQ(record.rfind("kolv: not searched: '" + RealPath(tree.Root()) + "/locked': Permission denied\n", 0),
              0u)
        << record;
  }
  ExpectTreeUntouched(tree);

  PtyLaunch dryRun = declined;
  dryRun.arguments = c.arguments;
  dryRun.arguments.insert(dryRun.arguments.begin() + 1, "--dry-run");
  dryRun.input = KeyInput::Terminal;
  dryRun.outputFile = out.Path("listed.txt");
  dryRun.errorFile = out.Path("error.txt");
  PtyProgram program(dryRun);
  ASSERT_EQ(program.StartError(), "");
  // No key is sent: a run that waited for one would not end.
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(out.Contents("listed.txt"), record);
  EXPECT_EQ(out.Contents("error.txt"), "");
  EXPECT_EQ(program.Output(), "") << "nothing drawn on the terminal";
  ExpectTreeUntouched(tree);
  // Nothing of a trash or anything else made where --trash would look.
  EXPECT_EQ(EntriesOf(home.Root()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DryRunOnTerminal,
    ::testing::Values(
        DryRunCase{"Here", {"*.BAK"}, {"*.BAK"}, false},
        DryRunCase{"Below", {"*.BAK", "/S"}, {"*.BAK", "/S"}, false},
        DryRunCase{"ListedTwice", {"*.BAK", "a.bak", "/S"}, {"*.BAK", "a.bak", "/S"}, false},
        DryRunCase{"NoVerify", {"*.BAK", "/S", "/N"}, {"*.BAK", "/S"}, false},
        DryRunCase{"Individual", {"*.BAK", "/I", "/S"}, {"*.BAK", "/S"}, false},
        DryRunCase{"TrashNoVerify", {"--trash", "*.BAK", "/S", "/N"}, {"--trash", "*.BAK", "/S"}, false},
        DryRunCase{"NotSearched", {"*.BAK", "/S"}, {"*.BAK", "/S"}, true}),
    [](const ::testing::TestParamInfo<DryRunCase>& info) { return std::string(info.param.name); });

// With TERM unset, where a run with the screen is refused, and the terminal
// as standard output: the listing as plain lines, and nothing else.
TEST(DryRun, NeedsNoTerminalName) {
  TempTree tree;
  tree.AddFile("a.bak", "x");
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Root());
  launch.arguments = {"--dry-run", "*.BAK"};
  launch.environment = {"TERM"};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(program.Output(), "kolv: listed 1 file\r\n'" + RealPath(tree.Root()) + "/a.bak'\r\n");
  EXPECT_FALSE(program.AlternateScreenUsed());
  EXPECT_TRUE(tree.Exists("a.bak"));
}

// A refused command line: its report on standard error, exit code 1,
// nothing listed.
TEST(DryRun, ARefusalIsItsLineOnStandardError) {
  TempTree tree;
  tree.AddFile("a.bak", "x");
  TempTree out;
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Root());
  launch.arguments = {"--dry-run", "nosuch.txt", "*.BAK"};
  launch.outputFile = out.Path("listed.txt");
  launch.errorFile = out.Path("error.txt");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  EXPECT_EQ(out.Contents("error.txt"), "Command line : no such file (nosuch.txt)\n");
  EXPECT_EQ(out.Contents("listed.txt"), "");
  EXPECT_EQ(program.Output(), "");
  EXPECT_TRUE(tree.Exists("a.bak"));
}

// Ctrl-C typed on the terminal ends a dry run, as it ends find: it reads no
// key and deletes nothing. The run is held in the write of its listing by a
// terminal stopped with Ctrl-S, so the key meets it mid-run.
TEST(DryRun, EndsAtCtrlC) {
  TempTree tree;
  const std::string longName(150, 'n');
  for (int i = 0; i < 400; ++i) tree.AddFile(longName + std::to_string(i) + ".bak", "x");
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Root());
  launch.arguments = {"--dry-run", "*.BAK"};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.StopOutput());
  ASSERT_TRUE(program.WaitUntilAsleepAfterInput());
  program.TypeAhead("\x03");
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.TermSignal(), SIGINT);
  EXPECT_TRUE(tree.Exists(longName + "0.bak"));
}

struct WriteErrorCase {
  const char* name;
  std::vector<std::string> arguments;
  bool closedPipe;  // else /dev/full
};

void PrintTo(const WriteErrorCase& c, std::ostream* os) { *os << c.name; }

class AnswerWriteError : public ::testing::TestWithParam<WriteErrorCase> {};

// A full disk is said with the host's words; a reader that closed its pipe
// is told nothing. Both end with exit code 1, never by a signal.
TEST_P(AnswerWriteError, IsSaidAndEndsWithOne) {
  const WriteErrorCase& c = GetParam();
  TempTree tree;
  tree.AddFile("a.bak", "x");
  TempTree out;
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Root());
  launch.arguments = c.arguments;
  if (c.closedPipe)
    launch.outputClosedPipe = true;
  else
    launch.outputFile = "/dev/full";
  launch.errorFile = out.Path("error.txt");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.TermSignal(), 0);
  EXPECT_EQ(program.ExitCode(), 1);
  EXPECT_EQ(out.Contents("error.txt"), c.closedPipe ? "" : "kolv: write error: No space left on device\n");
  EXPECT_EQ(program.Output(), "");
  EXPECT_TRUE(tree.Exists("a.bak"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerWriteError,
    ::testing::Values(WriteErrorCase{"VersionFull", {"--version"}, false},
                      WriteErrorCase{"HelpFull", {"--help"}, false},
                      WriteErrorCase{"CompleteFull", {"--complete", "--"}, false},
                      WriteErrorCase{"DryRunFull", {"--dry-run", "*.BAK", "/N"}, false},
                      WriteErrorCase{"VersionClosedPipe", {"--version"}, true},
                      WriteErrorCase{"HelpClosedPipe", {"--help"}, true},
                      WriteErrorCase{"CompleteClosedPipe", {"--complete", "--"}, true},
                      WriteErrorCase{"DryRunClosedPipe", {"--dry-run", "*.BAK", "/N"}, true}),
    [](const ::testing::TestParamInfo<WriteErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
