// The built program given command lines a Linux user types: host paths with
// '/', lines too long to hold, and the Unix --help and --version. Each run
// checks the files on disk afterwards.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

constexpr char ListQuestion[] = "Delete these files? [Y/N] ";
constexpr char TooLong[] = "Command line : too long";

// Every file the tests make, and whether each is still there. They stand in
// TOP, a directory of a known DOS name, since the temporary directory's own
// short name depends on its neighbours.
const std::vector<std::string> TreeFiles = {"top/PARENT.TXT", "top/A.BAK",
                                            "top/src/new.c",  "top/src/main.c",
                                            "top/work/W.TXT", "top/backup/new.txt"};

void MakeTree(TempTree& tree) {
  for (const std::string& file : TreeFiles) tree.AddFile(file, file);
}

void ExpectTreeUntouched(const TempTree& tree) {
  for (const std::string& file : TreeFiles) EXPECT_EQ(tree.Contents(file), file) << file;
}

PtyLaunch In(const TempTree& tree, const std::string& directory,
             std::vector<std::string> arguments) {
  PtyLaunch launch;
  launch.workingDirectory = tree.Path("top/" + directory);
  launch.arguments = std::move(arguments);
  return launch;
}

struct PathCase {
  const char* name;
  const char* directory;        // where it runs, in the tree
  const char* word;
  const char* listedDirectory;  // the end of the list's one directory line
  std::vector<std::string> listedFiles;
};

// The text inside the work window's frame on a screen row.
std::string WorkText(const TerminalModel& screen, int row) {
  std::string text = screen.RowText(row);
  const std::string frame = "│";
  std::size_t start = text.find(frame);
  std::size_t end = text.rfind(frame);
  if (start == std::string::npos || end == start) return "";
  text = text.substr(start + frame.size(), end - start - frame.size());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.word; }

class HostPathWord : public ::testing::TestWithParam<PathCase> {};

// A host path typed with '/' is a filespec and switches; none of them takes
// the question away, so the list is shown and N keeps everything.
TEST_P(HostPathWord, IsAskedForAndKeptOnN) {
  const PathCase& c = GetParam();
  TempTree tree;
  MakeTree(tree);
  PtyProgram program(In(tree, c.directory, {c.word}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) { return Shows(t, ListQuestion); }))
      << program.Screen().Text();
  const TerminalModel& screen = program.Screen();
  EXPECT_TRUE(Shows(screen, " Files To Be Deleted ")) << screen.Text();
  const std::string directory = WorkText(screen, 6);
  const std::string suffix = c.listedDirectory;
  EXPECT_EQ(directory.rfind("C:\\", 0), 0u) << screen.Text();
  ASSERT_GE(directory.size(), suffix.size()) << screen.Text();
  EXPECT_EQ(directory.substr(directory.size() - suffix.size()), suffix) << screen.Text();
  int row = 7;
  for (const std::string& file : c.listedFiles) EXPECT_EQ(WorkText(screen, row++), "   " + file);
  EXPECT_EQ(WorkText(screen, row++), "");
  EXPECT_EQ(WorkText(screen, row), "Delete these files? [Y/N]");
  program.SendKeys("n");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  ExpectTreeUntouched(tree);
}

INSTANTIATE_TEST_SUITE_P(
    Words, HostPathWord,
    ::testing::Values(
        PathCase{"into_a_directory", "", "src/new.c", "\\TOP\\SRC\\", {"MAIN.C", "NEW.C"}},
        PathCase{"up_and_down", "work", "../backup/new.txt", "\\TOP\\", {"A.BAK", "PARENT.TXT"}},
        PathCase{"drive_path", "", "c:/nobackup/*.bak", "\\TOP\\", {"A.BAK", "PARENT.TXT"}},
        PathCase{"glued_n", "", "*.BAK/N", "\\TOP\\", {"A.BAK"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TooLongCase {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const TooLongCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> WithWords(std::vector<std::string> before, std::size_t count,
                                   const std::string& word, std::vector<std::string> after) {
  for (std::size_t i = 0; i < count; ++i) before.push_back(word);
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

class TooLongLine : public ::testing::TestWithParam<TooLongCase> {};

// The report at the work window's cursor, exit code 1, nothing searched or
// deleted: a cut line could have lost the late /I, a cut filespec matches
// the files without an extension.
TEST_P(TooLongLine, IsRefusedWithTheTreeUntouched) {
  TempTree tree;
  MakeTree(tree);
  PtyProgram program(In(tree, "", GetParam().arguments));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  const TerminalModel& screen = program.ScreenAsLeft();
  EXPECT_TRUE(screen.TextAt(6, 6, TooLong)) << screen.Text();
  EXPECT_FALSE(Shows(screen, "Searching")) << screen.Text();
  EXPECT_TRUE(program.TerminalSettingsRestored());
  // The refusal alone stays on the terminal: nothing was searched.
  EXPECT_EQ(program.AfterAlternateScreen(), std::string(TooLong) + "\r\n");
  ExpectTreeUntouched(tree);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TooLongLine,
    ::testing::Values(
        TooLongCase{"late_i", WithWords({"*.BAK", "/N"}, 90, "WW", {"/I"})},
        TooLongCase{"filespec_of_67",
                    {"C:\\" + std::string(53, 'D') + "\\FFFF\\*.BAK", "/N"}},
        TooLongCase{"a_hundred_thousand_words", WithWords({"/N"}, 100000, "A", {})}),
    [](const auto& info) { return std::string(info.param.name); });

class VersionWord : public ::testing::TestWithParam<std::vector<std::string>> {};

// One line on standard output and no screen at all, wherever the word stands.
TEST_P(VersionWord, PrintsTheVersionAndDrawsNothing) {
  TempTree tree;
  MakeTree(tree);
  PtyProgram program(In(tree, "", GetParam()));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  // The terminal turns the line end into CR LF; nothing else was written.
  EXPECT_EQ(program.Output(), std::string("kolv ") + KOLV_VERSION + "\r\n");
  EXPECT_TRUE(program.TerminalSettingsRestored());
  ExpectTreeUntouched(tree);
}

INSTANTIATE_TEST_SUITE_P(Lines, VersionWord,
                         ::testing::Values(std::vector<std::string>{"--version"},
                                           std::vector<std::string>{"*.BAK", "/N", "--version"},
                                           std::vector<std::string>{"--version", "--help"}));

}  // namespace
}  // namespace kolv
