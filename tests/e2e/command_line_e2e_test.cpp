// The built program given command lines a Linux user types: host paths with
// '/', lines too long to hold, and the Unix --help and --version. Each run
// checks the files on disk afterwards.

#include <gtest/gtest.h>

#include <chrono>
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
const std::vector<std::string> TreeFiles = {
    "top/PARENT.TXT",       "top/A.BAK",         "top/src/new.c",
    "top/src/main.c",       "top/src/a.bak",     "top/src/b.bak",
    "top/src/sub/readme.txt", "top/src/sub/other.txt", "top/work/W.TXT",
    "top/backup/new.txt",   "top/Meeting Notes.bak", "top/NOTES.BAK",
    "top/Makefile",         "top/Makefile.in",   "top/x/n/N.TXT",
    "top/x/s/S.TXT",        "top/-rf",           "top/notes.txt",
    "top/report.txt.old"};

void MakeTree(TempTree& tree) {
  for (const std::string& file : TreeFiles) tree.AddFile(file, file);
}

// Every file not in `deleted` is there as it was made; those are gone.
void ExpectOnlyDeleted(const TempTree& tree, const std::vector<std::string>& deleted) {
  for (const std::string& file : TreeFiles) {
    bool gone = false;
    for (const std::string& name : deleted) gone = gone || "top/" + name == file;
    if (gone)
      EXPECT_FALSE(tree.Exists(file)) << file;
    else
      EXPECT_EQ(tree.Contents(file), file) << file;
  }
}

void ExpectTreeUntouched(const TempTree& tree) { ExpectOnlyDeleted(tree, {}); }

// `%` in an argument stands for TOP's host path.
PtyLaunch In(const TempTree& tree, const std::string& directory,
             std::vector<std::string> arguments) {
  PtyLaunch launch;
  launch.workingDirectory = tree.Path("top/" + directory);
  for (std::string& argument : arguments)
    if (argument[0] == '%') argument = tree.Path("top") + argument.substr(1);
  launch.arguments = std::move(arguments);
  return launch;
}

struct PathCase {
  const char* name;
  const char* directory;  // where it runs, in the tree
  std::vector<std::string> arguments;
  const char* listedDirectory;  // the end of the list's first directory line
  std::vector<std::string> listedFiles;  // its file lines
  std::vector<std::string> deleted;      // what Y deletes: these and nothing else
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

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class HostPathWord : public ::testing::TestWithParam<PathCase> {};

// A host path names exactly what the shell gave; none of the words takes the
// question away, and Y deletes the files named and nothing else.
TEST_P(HostPathWord, ListsAndDeletesOnlyWhatItNames) {
  const PathCase& c = GetParam();
  TempTree tree;
  MakeTree(tree);
  PtyProgram program(In(tree, c.directory, c.arguments));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) { return Shows(t, ListQuestion); }))
      << program.Screen().Text();
  const TerminalModel& screen = program.Screen();
  EXPECT_TRUE(Shows(screen, " Files To Be Deleted ")) << screen.Text();
  // The DOS path, without the host spelling of the temp directory's tail
  // name beside it.
  std::string directory = WorkText(screen, 6);
  directory = directory.substr(0, directory.find("  "));
  const std::string suffix = c.listedDirectory;
  EXPECT_EQ(directory.rfind("C:\\", 0), 0u) << screen.Text();
  ASSERT_GE(directory.size(), suffix.size()) << screen.Text();
  EXPECT_EQ(directory.substr(directory.size() - suffix.size()), suffix) << screen.Text();
  int row = 7;
  for (const std::string& file : c.listedFiles)
    EXPECT_EQ(WorkText(screen, row++), "   " + file) << screen.Text();
  program.SendKeys("y");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  ExpectOnlyDeleted(tree, c.deleted);
}

INSTANTIATE_TEST_SUITE_P(
    Words, HostPathWord,
    ::testing::Values(
        PathCase{"file_in_a_subdirectory", "", {"src/sub/readme.txt"}, "\\TOP\\SRC\\SUB\\",
                 {"README.TXT"}, {"src/sub/readme.txt"}},
        PathCase{"up_and_down", "work", {"../backup/new.txt"}, "\\TOP\\BACKUP\\",
                 {"NEW.TXT"}, {"backup/new.txt"}},
        PathCase{"glob_expanded", "", {"src/a.bak", "src/b.bak"}, "\\TOP\\SRC\\", {"A.BAK"},
                 {"src/a.bak", "src/b.bak"}},
        PathCase{"pattern_in_a_directory", "", {"src/*.c"}, "\\TOP\\SRC\\",
                 {"MAIN.C", "NEW.C"}, {"src/main.c", "src/new.c"}},
        PathCase{"name_with_a_blank", "", {"Meeting Notes.bak"}, "\\TOP\\",
                 {"MEETIN~1.BAK  Meeting Notes.bak"}, {"Meeting Notes.bak"}},
        PathCase{"name_without_extension", "", {"Makefile"}, "\\TOP\\", {"MAKEFILE"},
                 {"Makefile"}},
        PathCase{"slash_nix_sets_nothing", "", {"A.BAK", "/nix"}, "\\TOP\\", {"A.BAK"},
                 {"A.BAK"}},
        PathCase{"slash_now_sets_nothing", "", {"/Now", "A.BAK"}, "\\TOP\\", {"A.BAK"},
                 {"A.BAK"}},
        PathCase{"directories_n_and_s", "", {"%/x/n/", "%/x/s/"}, "\\TOP\\X\\N\\", {"N.TXT"},
                 {"x/n/N.TXT", "x/s/S.TXT"}},
        PathCase{"file_named_like_an_option", "", {"./-rf"}, "\\TOP\\", {"-RF"}, {"-rf"}},
        PathCase{"option_shaped_name_after_double_dash", "", {"--", "-rf"}, "\\TOP\\", {"-RF"},
                 {"-rf"}},
        PathCase{"linux_pattern_case_exact", "", {"*.bak"}, "\\TOP\\",
                 {"MEETIN~1.BAK  Meeting Notes.bak"}, {"Meeting Notes.bak"}},
        PathCase{"shell_glob_of_what_dos_cannot_say", "", {"report.txt.old"}, "\\TOP\\",
                 {"REPORT~1.OLD  report.txt.old"}, {"report.txt.old"}},
        PathCase{"after_double_dash", "", {"--", "A.BAK"}, "\\TOP\\", {"A.BAK"}, {"A.BAK"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* report;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedWord : public ::testing::TestWithParam<RefusedCase> {};

// The report at the work window's cursor, exit code 1, nothing searched or
// deleted: every other reading of these words would have named other files.
TEST_P(RefusedWord, IsRefusedWithTheTreeUntouched) {
  const RefusedCase& c = GetParam();
  TempTree tree;
  MakeTree(tree);
  PtyProgram program(In(tree, "", c.arguments));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  const TerminalModel& screen = program.ScreenAsLeft();
  EXPECT_TRUE(screen.TextAt(6, 6, c.report)) << screen.Text();
  EXPECT_FALSE(Shows(screen, "Searching")) << screen.Text();
  EXPECT_TRUE(program.TerminalSettingsRestored());
  // The refusal alone stays on the terminal: nothing was searched.
  EXPECT_EQ(program.AfterAlternateScreen(), std::string(c.report) + "\r\n");
  ExpectTreeUntouched(tree);
}

INSTANTIATE_TEST_SUITE_P(
    Words, RefusedWord,
    ::testing::Values(
        RefusedCase{"path_naming_nothing", {"nodir/x.bak", "/N"},
                    "Command line : no such file (nodir/x.bak)"},
        RefusedCase{"dos_drive_with_slashes", {"c:/nobackup/*.bak"},
                    "Command line : no such file (c:/nobackup/*.bak)"},
        RefusedCase{"glued_n", {"*.BAK/N"}, "Command line : no such file (*.BAK/N)"},
        RefusedCase{"glued_s", {"*.BAK/S", "/N"}, "Command line : no such file (*.BAK/S)"},
        RefusedCase{"long_name_naming_nothing", {"REPORT2024.TXT", "/N"},
                    "Command line : no such file (REPORT2024.TXT)"},
        RefusedCase{"blank_naming_nothing", {"Notes Meeting.bak", "/N"},
                    "Command line : no such file (Notes Meeting.bak)"},
        RefusedCase{"the_root", {"/", "/N"}, "Command line : no such file (/)"},
        RefusedCase{"switch_shaped_directory", {"A.BAK", "/tmp"},
                    "Command line : switch or path? (/tmp)"},
        RefusedCase{"switch_shaped_after_a_switch", {"/N", "/usr"},
                    "Command line : switch or path? (/usr)"},
        RefusedCase{"linux_name_naming_nothing", {"NOTES.TXT", "makefile", "/N"},
                    "Command line : no such file (makefile)"},
        RefusedCase{"cut_pattern", {"*.txt.old", "/N"},
                    "Command line : not a DOS pattern (*.txt.old)"},
        RefusedCase{"directory_beside_files", {"A.BAK", "work", "/N"},
                    "Command line : a directory (work); write work/ for its files"},
        RefusedCase{"control_byte_quoted", {"a\x1b[31mb.bak", "/N"},
                    "Command line : no such file ('a'$'\\033''[31mb.bak')"}),
    [](const auto& info) { return std::string(info.param.name); });

class UnknownOption : public ::testing::TestWithParam<std::string> {};

// A Linux user's option is no DOS name: standard error, exit 2, no screen.
TEST_P(UnknownOption, IsRefusedOnStandardErrorWithNoScreen) {
  TempTree tree;
  MakeTree(tree);
  TempTree out;
  PtyLaunch launch = In(tree, "", {GetParam(), "*.BAK", "/N"});
  launch.errorFile = out.Path("error");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 2);
  EXPECT_EQ(out.Contents("error"),
            "kolv: unknown option '" + GetParam() + "'; kolv --help lists Kolv's words\n");
  EXPECT_EQ(program.Output(), "");
  ExpectTreeUntouched(tree);
}

INSTANTIATE_TEST_SUITE_P(Words, UnknownOption,
                         ::testing::Values("--dry", "-i", "-V", "-1", "-fr"));

// A word too long for the window's row: cut with '»' there, whole in the
// closing line.
TEST(RefusedWordShown, IsCutOnItsRowAndWholeInTheClosingLine) {
  TempTree tree;
  MakeTree(tree);
  const std::string word = "report-" + std::string(60, 'x') + "-final.txt";
  PtyProgram program(In(tree, "", {"A.BAK", word, "/N"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  const std::string whole = "Command line : no such file (" + word + ")";
  const TerminalModel& screen = program.ScreenAsLeft();
  EXPECT_TRUE(screen.TextAt(6, 6, whole.substr(0, 55) + "»" + whole.substr(whole.size() - 12) + " │"))
      << screen.Text();
  EXPECT_EQ(program.AfterAlternateScreen(), whole + "\r\n");
  ExpectTreeUntouched(tree);
}

// -h is --help, whatever stands beside it and whether or not a file has
// that name.
TEST(HelpWord, ShortHIsHelp) {
  TempTree tree;
  MakeTree(tree);
  tree.AddFile("top/-h");
  TempTree out;
  PtyLaunch launch = In(tree, "", {"*.BAK", "-h", "/N"});
  launch.outputFile = out.Path("help");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_EQ(out.Contents("help").rfind("Command line usage:\n", 0), 0u) << out.Contents("help");
  ExpectTreeUntouched(tree);
  EXPECT_TRUE(tree.Exists("top/-h"));
}

// Read by a pager, --help is plain lines, and decides over a bad tuning word.
TEST(HelpWord, WritesPlainLinesWhenStandardOutputIsNoTerminal) {
  TempTree tree;
  MakeTree(tree);
  TempTree out;
  PtyLaunch launch = In(tree, "", {"--read-ahead=x", "--help", "*.BAK", "/N"});
  launch.outputFile = out.Path("help");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  const std::string text = out.Contents("help");
  EXPECT_EQ(text.rfind("Command line usage:\n\n   KOLV [options] [filespec1]", 0), 0u) << text;
  EXPECT_NE(text.find("\n              /N - No verify (be careful!)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("kolv --version"), std::string::npos) << text;
  EXPECT_EQ(program.Output(), "");
  ExpectTreeUntouched(tree);
}

struct TooLongCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string word;  // the one the refusal names, as typed
};

void PrintTo(const TooLongCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> WithWords(std::vector<std::string> before, std::size_t count,
                                   const std::string& word, std::vector<std::string> after) {
  for (std::size_t i = 0; i < count; ++i) before.push_back(word);
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

// A host path of `depth` directories of 8 characters each below top/, whose
// DOS form passes 255 characters past some 28 of them.
std::string DeepPath(std::size_t depth) {
  std::string path;
  for (std::size_t i = 0; i < depth; ++i) path += "deepdir" + std::to_string(i % 10) + "/";
  return path;
}

class TooLongLine : public ::testing::TestWithParam<TooLongCase> {};

// The report at the work window's cursor, naming the word, exit code 1,
// nothing searched or deleted: a cut filespec matches other files.
TEST_P(TooLongLine, IsRefusedWithTheTreeUntouched) {
  TempTree tree;
  MakeTree(tree);
  tree.AddDirectory("top/" + DeepPath(32));
  PtyProgram program(In(tree, "", GetParam().arguments));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  const TerminalModel& screen = program.ScreenAsLeft();
  EXPECT_TRUE(screen.TextAt(6, 6, std::string(TooLong) + " (")) << screen.Text();
  EXPECT_FALSE(Shows(screen, "Searching")) << screen.Text();
  EXPECT_TRUE(program.TerminalSettingsRestored());
  // The refusal alone stays on the terminal, its word whole: nothing was
  // searched.
  EXPECT_EQ(program.AfterAlternateScreen(), std::string(TooLong) + " (" + GetParam().word + ")\r\n");
  ExpectTreeUntouched(tree);
}

const std::string Of256 = "C:\\" + std::string(242, 'D') + "\\FFFF\\*.BAK";
const std::string Of258 = "C:\\" + std::string(244, 'D') + "\\FFFF\\*.BAK";
const std::string Of305 = "C:\\" + std::string(300, 'D') + "\\*.BAK";

INSTANTIATE_TEST_SUITE_P(
    Lines, TooLongLine,
    ::testing::Values(TooLongCase{"filespec_of_256", {Of256, "/N"}, Of256},
                      TooLongCase{"filespec_of_258", {Of258, "/N"}, Of258},
                      TooLongCase{"filespec_after_many_words",
                                  WithWords({"*.BAK", "/N"}, 1000, "WW", {Of305}), Of305},
                      // Typed as a host path: the DOS form is too long, the
                      // word named is the one typed.
                      TooLongCase{"host_path", {DeepPath(32) + "*.bak", "/N"}, DeepPath(32) + "*.bak"}),
    [](const auto& info) { return std::string(info.param.name); });

// `kolv *` in a directory of 20,000 files: the shell names each, every word
// becomes a whole DOS path, and the line is held whole. With no keys every
// pause goes on and the question is N; the record lists every file, in the
// shell's order.
TEST(ShellGlob, ListsTwentyThousandNamedFilesWhole) {
  constexpr int count = 20000;
  TempTree tree;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string name = 'f' + std::to_string(100000 + i) + ".bak";
    tree.AddFile("many/" + name, "x");
    names.push_back(name);
  }
  TempTree out;
  PtyLaunch launch;
  launch.workingDirectory = tree.Path("many");
  launch.arguments = names;
  launch.input = KeyInput::DevNull;
  launch.errorFile = out.Path("record");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit(std::chrono::seconds(120))) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0) << program.Screen().Text();
  EXPECT_EQ(program.AfterAlternateScreen(), "kolv: no files deleted\r\n");

  std::string expected = "kolv: listed " + std::to_string(count) + " files\n";
  for (const std::string& name : names) expected += '\'' + tree.Path("many/" + name) + "'\n";
  const std::string record = out.Contents("record");
  // Compared whole, shown by its start: the two are some 700 KB.
  EXPECT_TRUE(record == expected) << record.substr(0, 200);
  for (const std::string& name : names) ASSERT_TRUE(tree.Exists("many/" + name)) << name;
}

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
                                           std::vector<std::string>{"--version", "--help"},
                                           std::vector<std::string>{"--read-ahead=x", "--version"}));

}  // namespace
}  // namespace kolv
