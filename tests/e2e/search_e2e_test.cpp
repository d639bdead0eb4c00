// The search of the built program on a real terminal over a real directory:
// the search title and rows as the terminal shows them, and the list that
// follows a search that found files.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/screen_dump.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// The typical tree: a match, a file that does not match, and a subdirectory
// holding another match.
void TypicalTree(TempTree& work) {
  work.AddFile("A.BAK");
  work.AddFile("NOTES.TXT");
  work.AddFile("OLD/X.BAK");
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
  TempTree work(TempTree::Place::DosNamedInTmp);
  const std::string dos = DosDirectory(work.Root());
  ASSERT_NE(dos, "");
  TypicalTree(work);
  PtyProgram program(work.Root(), {"*.XYZ", "/S"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) {
    return Shows(t, "No files found ... Press any key");
  })) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());

  const TerminalModel& terminal = program.Screen();
  // The title holds at most 64 characters.
  std::string title =
      (" Searching for " + dos + "*.XYZ in current and subdirectories ").substr(0, 64);
  EXPECT_EQ(terminal.RowText(5), "     ┌" + title + Edge(69 - title.size()) + "┐");
  EXPECT_EQ(terminal.Attr(5, 6), 0x1E) << "the title is in the frame colours";
  EXPECT_TRUE(terminal.TextAt(6, 5, "│" + dos + " ")) << terminal.Text();
  EXPECT_TRUE(terminal.TextAt(7, 5, "│" + dos + "OLD\\ ")) << terminal.Text();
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
  TempTree work(TempTree::Place::DosNamedInTmp);
  const std::string dos = DosDirectory(work.Root());
  ASSERT_NE(dos, "");
  for (int i = 1; i <= 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sub%02d/note.txt", i);
    work.AddFile(name);
  }
  PtyProgram program(work.Root(), {"*.XYZ", "/S"});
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
    EXPECT_TRUE(terminal.TextAt(6 + i - 9, 5, "│" + dos + row)) << i << "\n"
                                                                      << terminal.Text();
  }
  EXPECT_TRUE(terminal.TextAt(18, 5, "│" + std::string(69, ' ') + "│"));
  EXPECT_TRUE(terminal.TextAt(19, 5, "│No files found ... Press any key "));
  EXPECT_TRUE(terminal.TextAt(5, 5, "┌ Searching for " + dos));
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
  TempTree work(TempTree::Place::DosNamedInTmp);
  const std::string dos = DosDirectory(work.Root());
  ASSERT_NE(dos, "");
  TypicalTree(work);
  work.AddFile("Long Name.bak");
  PtyProgram program(work.Root(), {"*.BAK", "/S"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) {
    return Shows(t, "Delete these files? [Y/N]");
  })) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());

  const TerminalModel& terminal = program.Screen();
  EXPECT_EQ(terminal.RowText(5), "     ┌ Files To Be Deleted " + Edge(69 - 21) + "┐");
  const std::vector<std::string> lines = {dos,         "   A.BAK", "   LONGNA~1.BAK",
                                          dos + "OLD\\", "   X.BAK", "",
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
