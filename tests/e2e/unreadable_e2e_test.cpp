// Directories the built program cannot read, as a user the permissions bind
// (root reads every directory): said on the screen, named in the record with
// the host's words and counted in the closing lines; a listing cut short
// keeps what it read and is counted too.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// The work window's first inside row and column on the screen.
constexpr int InsideRow = 6;
constexpr int InsideColumn = 6;

// A tree the other user may enter, with a directory of each kind: none of
// its permissions, read without search, search without read.
void LockedTree(TempTree& tree) {
  ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
  for (const char* file : {"a.bak", "none/b.bak", "readonly/c.bak", "srchonly/d.bak"}) tree.AddFile(file, "x");
  ASSERT_EQ(chmod(tree.Path("none").c_str(), 0), 0);
  ASSERT_EQ(chmod(tree.Path("readonly").c_str(), 0444), 0);
  ASSERT_EQ(chmod(tree.Path("srchonly").c_str(), 0111), 0);
}

PtyLaunch AsAnotherUser(const TempTree& tree, std::vector<std::string> arguments) {
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Root());
  launch.arguments = std::move(arguments);
  launch.errorFile = tree.Path("record.txt");
  launch.unprivileged = geteuid() == 0;
  return launch;
}

std::string NotSearched(const TempTree& tree, const std::string& directory, const std::string& reason) {
  return "kolv: not searched: '" + RealPath(tree.Root()) + "/" + directory + "': " + reason + "\n";
}

TEST(UnreadableDirectories, AreSaidRecordedAndCounted) {
  TempTree tree;
  LockedTree(tree);
  PtyProgram program(AsAnotherUser(tree, {"*.BAK", "/S"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(
      [](const TerminalModel& t) { return Shows(t, "Delete these files? [Y/N]"); }))
      << program.Screen().Text();
  EXPECT_TRUE(program.Screen().TextAt(InsideRow + 1, InsideColumn, "   A.BAK ")) << program.Screen().Text();
  EXPECT_TRUE(program.Screen().TextAt(InsideRow + 2, InsideColumn, "Not searched, access denied: 3 directories"))
      << program.Screen().Text();
  EXPECT_TRUE(program.Screen().TextAt(InsideRow + 4, InsideColumn, "Delete these files? [Y/N]"));
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  program.SendKeys("n");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(program.AfterAlternateScreen(),
            "kolv: no files deleted\r\nkolv: not searched, access denied: 3 directories\r\n");
  EXPECT_EQ(FileBytes(tree.Path("record.txt")),
            NotSearched(tree, "none", "Permission denied") + NotSearched(tree, "readonly", "Permission denied") +
                NotSearched(tree, "srchonly", "Permission denied") + "kolv: listed 1 file\n'" +
                RealPath(tree.Root()) + "/a.bak'\n");
}

// A start directory named by the filespec: the line after its
// search row, nothing found, and the same record line and closing line.
TEST(UnreadableDirectories, AsTheStartDirectory) {
  TempTree tree;
  LockedTree(tree);
  PtyProgram program(AsAnotherUser(tree, {"NONE\\*.BAK"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(
      [](const TerminalModel& t) { return Shows(t, "No files found ... Press any key"); }))
      << program.Screen().Text();
  EXPECT_TRUE(program.Screen().TextAt(InsideRow + 1, InsideColumn, "Not searched, access denied: 1 directory"))
      << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  program.SendKeys("x");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(program.AfterAlternateScreen(),
            "kolv: no files found\r\nkolv: not searched, access denied: 1 directory\r\n");
  EXPECT_EQ(FileBytes(tree.Path("record.txt")), NotSearched(tree, "none", "Permission denied"));
}

class UnreadableWord : public ::testing::TestWithParam<std::vector<std::string>> {};

// A word naming what the user's permissions keep from being looked at, in a
// tree the user owns: refused as denied (exit 1, nothing searched, nothing
// deleted), never as a file that is not there; one that is nowhere still is.
TEST_P(UnreadableWord, IsRefusedAsDeniedWithNothingSearched) {
  TempTree tree;
  const std::vector<std::string> files = {"a.bak", "UNREAD/b.bak", "noexec/c.bak", "xonly/d.bak"};
  for (const std::string& file : files) tree.AddFile(file, "x");
  if (geteuid() == 0) {
    for (const char* mine : {"", "a.bak", "UNREAD", "UNREAD/b.bak", "noexec", "noexec/c.bak", "xonly",
                             "xonly/d.bak"})
      ASSERT_EQ(lchown(tree.Path(mine).c_str(), UnprivilegedId, UnprivilegedId), 0) << mine;
  }
  ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
  ASSERT_EQ(chmod(tree.Path("UNREAD").c_str(), 0), 0);
  ASSERT_EQ(chmod(tree.Path("noexec").c_str(), 0644), 0);
  ASSERT_EQ(chmod(tree.Path("xonly").c_str(), 0111), 0);
  const std::vector<std::string>& words = GetParam();
  const std::string report = std::string(words.front() == "nothere.bak" ? "Command line : no such file ("
                                                                         : "Command line : access denied (") +
                             words.front() + ")";
  PtyProgram program(AsAnotherUser(tree, words));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  const TerminalModel& screen = program.ScreenAsLeft();
  EXPECT_TRUE(screen.TextAt(InsideRow, InsideColumn, report)) << screen.Text();
  EXPECT_FALSE(Shows(screen, "Searching")) << screen.Text();
  EXPECT_EQ(program.AfterAlternateScreen(), report + "\r\n");
  EXPECT_EQ(FileBytes(tree.Path("record.txt")), "");
  ASSERT_EQ(chmod(tree.Path("UNREAD").c_str(), 0755), 0);
  ASSERT_EQ(chmod(tree.Path("noexec").c_str(), 0755), 0);
  ASSERT_EQ(chmod(tree.Path("xonly").c_str(), 0755), 0);
  for (const std::string& file : files) EXPECT_EQ(FileBytes(tree.Path(file)), "x") << file;
}

INSTANTIATE_TEST_SUITE_P(Words, UnreadableWord,
                         ::testing::Values(std::vector<std::string>{"UNREAD/", "/N"},
                                           std::vector<std::string>{"noexec/*.bak", "/N"},
                                           std::vector<std::string>{"xonly/d.bak", "/N"},
                                           std::vector<std::string>{"nothere.bak", "/N"}),
                         [](const auto& info) {
                           std::string name;
                           for (char c : info.param.front())
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t from = 0; from <= dirs.size();) {
    std::size_t colon = dirs.find(':', from);
    if (colon == std::string::npos) colon = dirs.size();
    if (access((dirs.substr(from, colon - from) + "/" + program).c_str(), X_OK) == 0) return true;
    from = colon + 1;
  }
  return false;
}

// The second read of a directory's names fails (strace's fault injection,
// on that directory alone): the files of the first read are listed, the
// directory is counted and named with the error's words.
TEST(UnreadableDirectories, AListingCutShortKeepsWhatItRead) {
  if (!OnPath("strace")) GTEST_SKIP() << "strace is not installed";
  TempTree tree;
  // More names than one read takes (32 KiB of them).
  constexpr int Files = 1500;
  for (int i = 0; i < Files; ++i) tree.AddFile("BIG/a_long_name_for_file_number_" + std::to_string(i) + ".bak");
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Root());
  launch.arguments = {"BIG\\*.BAK"};
  launch.errorFile = tree.Path("record.txt");
  // Q at the first pause: keys from a pipe are read in order.
  launch.input = KeyInput::Pipe;
  launch.pipedKeys = "q";
  launch.runUnder = {"strace", "-f", "-qq", "-o", "/dev/null", "-P", RealPath(tree.Path("BIG")),
                     "-e", "trace=getdents64", "-e", "inject=getdents64:error=EIO:when=2"};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(program.AfterAlternateScreen(),
            "kolv: no files deleted\r\nkolv: not searched, access denied: 1 directory\r\n");
  const std::string record = FileBytes(tree.Path("record.txt"));
  const std::string first = NotSearched(tree, "BIG", "Input/output error") + "kolv: listed ";
  ASSERT_EQ(record.rfind(first, 0), 0u) << record.substr(0, 200);
  const int listed = std::atoi(record.c_str() + first.size());
  EXPECT_GT(listed, 0);
  EXPECT_LT(listed, Files);
}

}  // namespace
}  // namespace kolv
