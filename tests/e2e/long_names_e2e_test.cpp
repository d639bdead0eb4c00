// The built program on a real terminal and a real tree: a tree past 255
// characters listed as deep as its paths fit, the directory left out said on
// the screen and named in the record, every listed file deleted; the host
// name beside a tail name in the per-file question, the cursor on the answer
// column while the key is awaited.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// The inside of the work window on screen row `row` (0-based), UTF-8.
std::string WorkText(const TerminalModel& screen, int row) {
  std::string text = screen.RowText(row);
  const std::string frame = "│";
  const std::size_t start = text.find(frame);
  const std::size_t end = text.rfind(frame);
  if (start == std::string::npos || end == start) return "";
  std::string inside = text.substr(start + frame.size(), end - start - frame.size());
  inside.erase(inside.find_last_not_of(' ') + 1);
  return inside;
}

// "work/dir00001/dir00002/..." to `levels` below work.
std::string Below(int levels) {
  std::string path = "WORK";
  for (int i = 1; i <= levels; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/dir%05d", i);
    path += name;
  }
  return path;
}

const char ListQuestion[] = "Delete these files? [Y/N]";

TEST(LongTreeEndToEnd, IsListedAsDeepAsItFitsAndTheRestSaid) {
  TempTree tree;
  tree.AddFile("WORK/f.bak");
  const std::string work = RealPath(tree.Path("WORK"));

  // WORK's DOS path, as the list's first row shows it: the levels below it
  // follow from its length.
  std::size_t workLength = 0;
  {
    PtyProgram probe(work, {"F.BAK"});
    ASSERT_EQ(probe.StartError(), "");
    ASSERT_TRUE(probe.WaitUntil([](const TerminalModel& t) { return Shows(t, ListQuestion); }))
        << probe.Screen().Text();
    std::string row = WorkText(probe.Screen(), 6);
    row = row.substr(0, row.find("  "));
    ASSERT_EQ(row.rfind("C:\\", 0), 0u) << row;
    ASSERT_EQ(row.back(), '\\') << row;
    workLength = row.size();
    probe.SendKeys("n");
    ASSERT_TRUE(probe.WaitForExit());
  }
  ASSERT_LT(workLength + 5 + 9, 255u);
  // The first level whose path and "*.BAK" pass 255 characters.
  int leftOut = 1;
  while (workLength + 9 * static_cast<std::size_t>(leftOut) + 5 <= 255) ++leftOut;
  for (int level : {leftOut - 1, leftOut, leftOut + 1}) tree.AddFile(Below(level) + "/f.bak");

  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"*.BAK", "/S"};
  launch.errorFile = tree.Path("record.txt");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) { return Shows(t, ListQuestion); }))
      << program.Screen().Text();
  // WORK, its file, the deepest directory searched, its file, the line,
  // the empty line, the question: no row wraps.
  const TerminalModel& screen = program.Screen();
  EXPECT_EQ(WorkText(screen, 7), "   F.BAK");
  const std::string deepest = WorkText(screen, 8);
  EXPECT_EQ(deepest.rfind("«", 0), 0u) << screen.Text();
  EXPECT_EQ(deepest.substr(deepest.size() - 9),
            "DIR" + std::to_string(leftOut - 1 + 100000).substr(1) + "\\")
      << deepest;
  EXPECT_EQ(WorkText(screen, 9), "   F.BAK");
  EXPECT_EQ(WorkText(screen, 10), "Not searched, path too long: 1 directory") << screen.Text();
  EXPECT_EQ(WorkText(screen, 11), "");
  EXPECT_EQ(WorkText(screen, 12), ListQuestion);
  program.SendKeys("y");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);

  EXPECT_FALSE(tree.Exists("WORK/f.bak"));
  EXPECT_FALSE(tree.Exists(Below(leftOut - 1) + "/f.bak"));
  EXPECT_TRUE(tree.Exists(Below(leftOut) + "/f.bak"));
  EXPECT_TRUE(tree.Exists(Below(leftOut + 1) + "/f.bak"));
  const std::string root = work.substr(0, work.size() - 4);
  const std::string deep = "'" + root + Below(leftOut - 1) + "/f.bak'";
  EXPECT_EQ(FileBytes(tree.Path("record.txt")),
            "kolv: not searched: '" + root + Below(leftOut) + "': path too long\n"
            "kolv: listed 2 files\n'" + work + "/f.bak'\n" + deep + "\n"
            "removed '" + work + "/f.bak'\nremoved " + deep + "\n");
}

TEST(HostNamesEndToEnd, StandInTheQuestionWithTheCursorOnTheAnswerColumn) {
  TempTree tree;
  tree.AddFile("WORK/meeting agenda.bak");
  tree.AddFile("WORK/meeting notes.bak");
  PtyProgram program(RealPath(tree.Path("WORK")), {"*.BAK", "/I"});
  ASSERT_EQ(program.StartError(), "");
  // Screen row 7 is the work window's second inside row; its column 1 is
  // screen column 6 (0-based).
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) {
    return t.TextAt(7, 6, "   MEETIN~1.BAK - Delete? [Y/N/Q]") &&
           t.TextAt(7, 6 + 37, "meeting agenda.bak") && t.CursorRow() == 7 &&
           t.CursorColumn() == 6 + 34;
  })) << program.Screen().Text();
  EXPECT_EQ(program.Screen().Attr(7, 6 + 37), program.Screen().Attr(7, 6));
  program.SendKeys("y");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) {
    return t.TextAt(8, 6 + 37, "meeting notes.bak") && t.CursorRow() == 8 &&
           t.CursorColumn() == 6 + 34;
  })) << program.Screen().Text();
  EXPECT_TRUE(program.Screen().TextAt(7, 6, "   MEETIN~1.BAK - Delete? [Y/N/Q] Y  meeting agenda.bak"))
      << program.Screen().Text();
  program.SendKeys("n");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_FALSE(tree.Exists("WORK/meeting agenda.bak"));
  EXPECT_TRUE(tree.Exists("WORK/meeting notes.bak"));
}

}  // namespace
}  // namespace kolv
