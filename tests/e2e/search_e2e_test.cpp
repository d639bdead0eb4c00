// The search of the built program on a real terminal over a real directory:
// the search title and rows as the terminal shows them, and the list that
// follows a search that found files.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/screen_dump.h"

namespace kolv {
namespace {

// A directory of its own under /tmp with an 8.3 name (mkdtemp letters and
// digits), so its DOS path is C:\TMP\ and that name upper-cased.
class WorkDirectory {
 public:
  WorkDirectory() {
    char pattern[] = "/tmp/kvXXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    path_ = pattern;
    dos_ = "C:\\TMP\\";
    for (char c : path_.substr(5)) dos_ += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    dos_ += '\\';
  }
  ~WorkDirectory() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& Path() const { return path_; }
  // The directory the DOS way, with its closing backslash.
  const std::string& Dos() const { return dos_; }

  bool AddFile(const std::string& relative) {
    std::string whole = path_ + "/" + relative;
    std::size_t slash = whole.rfind('/');
    std::string parent = whole.substr(0, slash);
    mkdir(parent.c_str(), 0755);
    std::FILE* file = std::fopen(whole.c_str(), "w");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
  }
  bool Exists(const std::string& relative) const {
    struct stat info{};
    return lstat((path_ + "/" + relative).c_str(), &info) == 0;
  }

 private:
  std::string path_;
  std::string dos_;
};

// The typical tree: a match, a file that does not match, and a subdirectory
// holding another match.
void TypicalTree(WorkDirectory& work) {
  ASSERT_FALSE(work.Path().empty());
  ASSERT_TRUE(work.AddFile("A.BAK"));
  ASSERT_TRUE(work.AddFile("NOTES.TXT"));
  ASSERT_TRUE(work.AddFile("OLD/X.BAK"));
}

// A normal end: the program's screen left blank, and on the terminal the
// closing line that says what the run came to.
void ExpectCleanEnd(PtyProgram& program, const std::string& closingLine) {
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  for (int row = 0; row < program.ScreenAsLeft().Rows(); ++row)
    EXPECT_EQ(program.ScreenAsLeft().RowText(row), "") << row;
  EXPECT_EQ(program.AfterAlternateScreen(), closingLine + "\r\n");
  EXPECT_TRUE(program.TerminalSettingsRestored());
}

std::string Edge(std::size_t count) {
  std::string edge;
  for (std::size_t i = 0; i < count; ++i) edge += "─";
  return edge;
}

// A search that finds nothing leaves its title and rows on the screen while
// the program waits for a key.
TEST(SearchOnTerminal, RowsAndTitleOfASearchThatFoundNothing) {
  WorkDirectory work;
  TypicalTree(work);
  PtyProgram program(work.Path(), {"*.XYZ", "/S"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) {
    return Shows(t, "No files found ... Press any key");
  })) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());

  const TerminalModel& terminal = program.Screen();
  // The title holds at most 64 characters.
  std::string title =
      (" Searching for " + work.Dos() + "*.XYZ in current and subdirectories ").substr(0, 64);
  EXPECT_EQ(terminal.RowText(5), "     ┌" + title + Edge(69 - title.size()) + "┐");
  EXPECT_EQ(terminal.Attr(5, 6), 0x1E) << "the title is in the frame colours";
  EXPECT_TRUE(terminal.TextAt(6, 5, "│" + work.Dos() + " ")) << terminal.Text();
  EXPECT_TRUE(terminal.TextAt(7, 5, "│" + work.Dos() + "OLD\\ ")) << terminal.Text();
  EXPECT_EQ(terminal.Attr(6, 6), 0x1F);
  EXPECT_TRUE(terminal.TextAt(8, 5, "│" + std::string(69, ' ') + "│"));
  EXPECT_TRUE(terminal.TextAt(9, 5, "│No files found ... Press any key "));

  program.SendKeys("x");
  ExpectCleanEnd(program, "kolv: no files found");
  EXPECT_TRUE(work.Exists("A.BAK"));
  EXPECT_TRUE(work.Exists("OLD/X.BAK"));
}

// More rows than the work window holds: the terminal shows the latest ones
// under an unmoved title and frame.
TEST(SearchOnTerminal, RowsScrollUnderTheTitle) {
  WorkDirectory work;
  ASSERT_FALSE(work.Path().empty());
  for (int i = 1; i <= 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sub%02d/note.txt", i);
    ASSERT_TRUE(work.AddFile(name));
  }
  PtyProgram program(work.Path(), {"*.XYZ", "/S"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) {
    return Shows(t, "No files found ... Press any key");
  })) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());

  // 21 directory rows, the empty row and the message: the last 14 of them.
  const TerminalModel& terminal = program.Screen();
  for (int i = 9; i <= 20; ++i) {
    char row[16];
    std::snprintf(row, sizeof row, "SUB%02d\\ ", i);
    EXPECT_TRUE(terminal.TextAt(6 + i - 9, 5, "│" + work.Dos() + row)) << i << "\n"
                                                                      << terminal.Text();
  }
  EXPECT_TRUE(terminal.TextAt(18, 5, "│" + std::string(69, ' ') + "│"));
  EXPECT_TRUE(terminal.TextAt(19, 5, "│No files found ... Press any key "));
  EXPECT_TRUE(terminal.TextAt(5, 5, "┌ Searching for " + work.Dos()));
  EXPECT_EQ(terminal.RowText(20), "     └" + Edge(69) + "┘");
  EXPECT_TRUE(terminal.TextAt(2, 5, "│      Kolv - Quindle "));

  program.SendKeys("x");
  ExpectCleanEnd(program, "kolv: no files found");
}

struct Answer {
  const char* name;
  const char* key;
  bool deleted;
  const char* closingLine;
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

class TypicalRun : public ::testing::TestWithParam<Answer> {};

// The typical run: what the search found is listed directory by directory,
// in the order the walk found it, long host names under their short names.
TEST_P(TypicalRun, ListsWhatTheSearchFoundAndDeletesOnlyOnYes) {
  WorkDirectory work;
  TypicalTree(work);
  ASSERT_TRUE(work.AddFile("Long Name.bak"));
  PtyProgram program(work.Path(), {"*.BAK", "/S"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) {
    return Shows(t, "Delete these files? [Y/N]");
  })) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());

  const TerminalModel& terminal = program.Screen();
  EXPECT_EQ(terminal.RowText(5), "     ┌ Files To Be Deleted " + Edge(69 - 21) + "┐");
  const std::vector<std::string> lines = {work.Dos(),         "   A.BAK", "   LONGNA~1.BAK",
                                          work.Dos() + "OLD\\", "   X.BAK", "",
                                          "Delete these files? [Y/N]"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int row = 6 + static_cast<int>(i);
    EXPECT_TRUE(terminal.TextAt(row, 5, "│" + lines[i] + " ")) << row << "\n" << terminal.Text();
  }
  EXPECT_TRUE(terminal.TextAt(13, 5, "│" + std::string(69, ' ') + "│"));

  program.SendKeys(GetParam().key);
  ExpectCleanEnd(program, GetParam().closingLine);
  const bool deleted = GetParam().deleted;
  EXPECT_EQ(work.Exists("A.BAK"), !deleted);
  EXPECT_EQ(work.Exists("Long Name.bak"), !deleted);
  EXPECT_EQ(work.Exists("OLD/X.BAK"), !deleted);
  EXPECT_TRUE(work.Exists("NOTES.TXT"));
  EXPECT_TRUE(work.Exists("OLD"));
}

INSTANTIATE_TEST_SUITE_P(Answers, TypicalRun,
                         ::testing::Values(Answer{"no", "n", false, "kolv: no files deleted"},
                                           Answer{"yes", "y", true, "kolv: deleted 3 files"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
