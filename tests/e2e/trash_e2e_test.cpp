// --trash on a real terminal: the confirmed files go to the trash, where
// another trash tool lists and restores them; the record says where each
// went; a trash inside the tree being cleaned is left as it is.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// The built program knows --trash (its --help off a terminal shows it).
bool KnowsTrash() {
  // Standard error is merged into the pipe, so the word is found whichever stream the help uses.
  // The exit status is not looked at, and a program that cannot be run reads as one without
  // --trash.
  FILE* help = popen(('\'' + KolvBinary() + "' --help </dev/null 2>&1").c_str(), "r");
  if (help == nullptr) return false;
  std::string text;
  char block[4096];
  // The pipe is read to its end before pclose, so a long help text cannot block the child. The
  // block is not null-terminated, hence the append by count.
  for (std::size_t got; (got = fread(block, 1, sizeof block, help)) > 0;) text.append(block, got);
  pclose(help);
  return text.find("--trash") != std::string::npos;
}

// A shell command's standard output, run with XDG_DATA_HOME set.
std::string Shell(const std::string& data, const std::string& command) {
  // The variable is exported, not set as a prefix to one command, so it reaches every part of a
  // pipeline or sequence such as "echo 0 | trash-restore". The path stands in single quotes and so
  // must not hold one itself.
  FILE* run = popen(("export XDG_DATA_HOME='" + data + "'; " + command).c_str(), "r");
  std::string text;
  // A failed start looks the same as a command that printed nothing, and the exit status is
  // dropped. Callers therefore check the effect on the tree or the text returned.
  if (run == nullptr) return text;
  char block[4096];
  for (std::size_t got; (got = fread(block, 1, sizeof block, run)) > 0;) text.append(block, got);
  pclose(run);
  return text;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on. It expands to several statements, so use
// it on a line of its own.
#define NEEDS_THE_WORD()                                                           \
  if (!KnowsTrash()) GTEST_SKIP() << "this build does not read --trash yet";      \
  if (Shell("/nonexistent", "command -v trash-list").empty()) GTEST_SKIP() << "trash-cli is not installed"

TEST(TrashEndToEnd, ConfirmedFilesGoToTheTrashAndComeBack) {
  NEEDS_THE_WORD();
  TempTree tree;
  // A blank, a percent sign and an apostrophe each test the escaping: .trashinfo files store paths
  // percent-encoded, and the record and the shell both use quotes.
  const std::vector<std::string> names = {"a b.bak", "100%.bak", "it's.bak"};
  for (const std::string& name : names) tree.AddFile("WORK/" + name, "content of " + name);
  tree.AddDirectory("xdg");
  const std::string work = RealPath(tree.Path("WORK"));
  const std::string data = RealPath(tree.Path("xdg"));
  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"--trash", "*.BAK"};
  // The record goes to a file beside WORK, outside the directory being searched, and is read back
  // after the exit.
  launch.errorFile = tree.Path("record.txt");
  launch.environment = {"XDG_DATA_HOME=" + data};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) { return Shows(t, "Delete these files? [Y/N]"); }))
      << program.Screen().Text();
  program.SendKeys("y");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  const std::string record = FileBytes(launch.errorFile);
  for (const std::string& name : names) {
    EXPECT_FALSE(tree.Exists("WORK/" + name));
    EXPECT_NE(record.find("' to '" + data + "/Trash/files/"), std::string::npos) << record;
  }
  // Listed once before the loop below, since each restore takes its entry out of the trash.
  const std::string listed = Shell(data, "trash-list");
  for (const std::string& name : names) EXPECT_NE(listed.find(work + "/" + name), std::string::npos) << listed;
  for (const std::string& name : names) {
    // trash-restore asks for the number of the entry; given the full path it offers just that
    // file, so 0 picks it. The double quotes let the apostrophe in "it's.bak" through.
    Shell(data, "echo 0 | trash-restore \"" + work + "/" + name + "\" >/dev/null");
    EXPECT_EQ(tree.Contents("WORK/" + name), "content of " + name);
  }
}

// The list says where the files go, in the title's place and length; N
// keeps them.
TEST(TrashEndToEnd, TheListsTitleSaysTheFilesGoToTheTrash) {
  // Only the program itself is needed here, so the test also runs where trash-cli is missing.
  if (!KnowsTrash()) GTEST_SKIP() << "this build does not read --trash yet";
  TempTree tree;
  tree.AddFile("WORK/a.bak", "a");
  tree.AddDirectory("xdg");
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Path("WORK"));
  launch.arguments = {"--trash", "*.BAK"};
  launch.errorFile = tree.Path("record.txt");
  launch.environment = {"XDG_DATA_HOME=" + RealPath(tree.Path("xdg"))};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) { return Shows(t, "Delete these files? [Y/N]"); }))
      << program.Screen().Text();
  std::string edge;
  // The title with its two blanks is 21 characters, which leaves 69 - 21 = 48 cells of edge. The
  // line character takes several bytes in UTF-8, so it is appended as a string, once per cell.
  for (int cells = 21; cells < 69; ++cells) edge += "─";
  EXPECT_EQ(program.Screen().RowText(5), "     ┌ Files To Be Trashed " + edge + "┐") << program.Screen().Text();
  program.SendKeys("n");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(tree.Contents("WORK/a.bak"), "a");
}

// '*.*' /S over a tree holding the home trash: what is in the trash stays.
TEST(TrashEndToEnd, ATrashInsideTheTreeIsLeftAlone) {
  NEEDS_THE_WORD();
  TempTree tree;
  tree.AddFile("WORK/a.txt", "a");
  // An earlier entry, complete with its info file. Both names match '*.*', so a walk that went
  // into the trash would take them too.
  tree.AddFile("WORK/xdg/Trash/files/old.txt", "old");
  tree.AddFile("WORK/xdg/Trash/info/old.txt.trashinfo", "[Trash Info]\nPath=/old.txt\nDeletionDate=2020-01-01T00:00:00\n");
  const std::string work = RealPath(tree.Path("WORK"));
  // Access for group and others is taken away because a trash that other users can write is
  // refused, which would end this run before it showed anything about the walk.
  Shell(work, "chmod -R go-rwx '" + work + "/xdg'");
  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"--trash", "*.*", "/S", "/N"};
  launch.errorFile = tree.Path("record.txt");
  launch.environment = {"XDG_DATA_HOME=" + work + "/xdg"};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0) << FileBytes(launch.errorFile);
  EXPECT_FALSE(tree.Exists("WORK/a.txt"));
  EXPECT_EQ(tree.Contents("WORK/xdg/Trash/files/old.txt"), "old");
  EXPECT_TRUE(tree.Exists("WORK/xdg/Trash/info/old.txt.trashinfo"));
  // The trash inside the tree is also the one in use: the new file arrives beside the old one.
  EXPECT_EQ(tree.Contents("WORK/xdg/Trash/files/a.txt"), "a");
}

// A trash as trash-put makes it (under umask 022) is used as it stands.
TEST(TrashEndToEnd, ATrashTheTrashToolsMadeIsUsed) {
  NEEDS_THE_WORD();
  TempTree tree;
  tree.AddFile("WORK/a.bak", "a");
  tree.AddFile("put.txt", "put");
  tree.AddDirectory("xdg");
  const std::string work = RealPath(tree.Path("WORK"));
  const std::string data = RealPath(tree.Path("xdg"));
  // Under umask 022 new directories get no write permission for group or others, though they may
  // stay readable: 0777 becomes 0755.
  Shell(data, "umask 022; trash-put '" + tree.Path("put.txt") + "'");
  // Shell drops the exit status, so a failed trash-put has to be caught here.
  ASSERT_TRUE(tree.Exists("xdg/Trash/files/put.txt"));
  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"--trash", "*.BAK", "/N"};
  launch.errorFile = tree.Path("record.txt");
  launch.environment = {"XDG_DATA_HOME=" + data};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0) << FileBytes(launch.errorFile);
  EXPECT_EQ(tree.Contents("xdg/Trash/files/a.bak"), "a");
  const std::string listed = Shell(data, "trash-list");
  // The older entry must still be listed beside the new one, so both tools share one trash.
  EXPECT_NE(listed.find(work + "/a.bak"), std::string::npos) << listed;
  EXPECT_NE(listed.find(tree.Path("put.txt")), std::string::npos) << listed;
}

// Three octal digits, for chmod and for the test names: 0775 gives "7", "7", "5". The first digit
// is not masked, so the mode must not exceed 0777.
std::string Octal(mode_t mode) {
  return std::to_string(mode >> 6) + std::to_string((mode >> 3) & 7) + std::to_string(mode & 7);
}

// A trash other users can write is refused; with standard error the
// terminal, the closing lines still say why.
class OpenTrashEndToEnd : public ::testing::TestWithParam<mode_t> {};

TEST_P(OpenTrashEndToEnd, IsRefusedWithTheReasonInTheClosingLines) {
  NEEDS_THE_WORD();
  TempTree tree;
  tree.AddFile("WORK/a.bak", "a");
  for (const char* dir : {"xdg/Trash/files", "xdg/Trash/info"}) tree.AddDirectory(dir);
  const std::string work = RealPath(tree.Path("WORK"));
  const std::string data = RealPath(tree.Path("xdg"));
  // The two inner directories are closed to others, so the mode of Trash itself is the only cause
  // left for the refusal.
  Shell(data, "chmod 700 '" + data + "/Trash/files' '" + data + "/Trash/info'; chmod " + Octal(GetParam()) +
                  " '" + data + "/Trash'");
  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"--trash", "*.BAK", "/N"};
  launch.environment = {"XDG_DATA_HOME=" + data};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  const std::string closing = program.AfterAlternateScreen();
  EXPECT_NE(closing.find("Erase : access denied ("), std::string::npos) << closing;
  // Both lines are sought as one string, so they must follow each other directly and in this
  // order.
  EXPECT_NE(closing.find("kolv: no files trashed\r\nkolv: cannot trash '" + work + "/a.bak': '" + data +
                         "/Trash' is open to other users\r\n"),
            std::string::npos)
      << closing;
  EXPECT_EQ(tree.Contents("WORK/a.bak"), "a");
  EXPECT_TRUE(program.RestoredThenClosingLines());
}

// Write permission for both, for the group alone (0775) and for others alone (0757): either one is
// enough for the refusal.
INSTANTIATE_TEST_SUITE_P(Modes, OpenTrashEndToEnd, ::testing::Values(0777, 0775, 0757),
                         [](const auto& info) { return "mode_" + Octal(info.param); });

// A filespec inside the trash is refused before anything is
// searched, named as the user wrote it: from outside, and from within.
struct InsideCase {
  // Becomes part of the test's name, so only letters, digits and underscores will do.
  const char* name;
  const char* directory;  // the working directory, in the tree
  const char* word;
  const char* named;      // the word as the refusal names it
};

void PrintTo(const InsideCase& c, std::ostream* out) { *out << c.name; }

class InsideTrashEndToEnd : public ::testing::TestWithParam<InsideCase> {};

TEST_P(InsideTrashEndToEnd, IsRefusedNamingTheWord) {
  NEEDS_THE_WORD();
  const InsideCase& c = GetParam();
  TempTree tree;
  tree.AddFile("put.bak", "put");
  tree.AddFile("a b.bak", "a b");
  tree.AddDirectory("xdg");
  const std::string data = RealPath(tree.Path("xdg"));
  // trash-put also creates the trash directories, so this must run before the working directory is
  // resolved: "from_within" starts in xdg/Trash/files.
  Shell(data, "umask 022; trash-put '" + tree.Path("put.bak") + "' '" + tree.Path("a b.bak") + "'");
  ASSERT_TRUE(tree.Exists("xdg/Trash/info/put.bak.trashinfo"));
  PtyLaunch launch;
  launch.workingDirectory = RealPath(tree.Path(c.directory));
  launch.arguments = {"--trash", c.word, "/N"};
  launch.environment = {"XDG_DATA_HOME=" + data};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  // Compared whole, so any further closing line, such as a count of trashed files, fails the test.
  EXPECT_EQ(program.AfterAlternateScreen(), "Command line : inside a trash (" + std::string(c.named) + ")\r\n");
  EXPECT_EQ(tree.Contents("xdg/Trash/files/put.bak"), "put");
  EXPECT_TRUE(tree.Exists("xdg/Trash/info/put.bak.trashinfo"));
}

// In "from_within" the word says nothing of a trash; only the working directory puts it there. In
// "blank" the word holds a space and must be named whole.
INSTANTIATE_TEST_SUITE_P(
    Words, InsideTrashEndToEnd,
    ::testing::Values(InsideCase{"infos", ".", "xdg/Trash/info/*.*", "xdg/Trash/info/*.*"},
                      InsideCase{"the_trash", ".", "xdg/Trash", "xdg/Trash"},
                      InsideCase{"a_file", "xdg", "Trash/files/put.bak", "Trash/files/put.bak"},
                      InsideCase{"from_within", "xdg/Trash/files", "*.BAK", "*.BAK"},
                      InsideCase{"blank", ".", "xdg/Trash/files/a b.bak", "xdg/Trash/files/a b.bak"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
