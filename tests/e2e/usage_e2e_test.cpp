// The usage screen of the built program on a real terminal (a pseudo-terminal
// with libvterm as the screen): what is drawn, how keys end the wait, and how
// the terminal is left.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/screen_dump.h"
#include "support/temp_tree.h"
#include "support/usage_screen.h"

namespace kolv {
namespace {

// The usage screen at the terminal's top-left, whatever its size.
bool ShowsUsage(const TerminalModel& terminal) {
  std::string shown;
  for (int row = 0; row < 25 && row < terminal.Rows(); ++row) shown += terminal.RowText(row) + '\n';
  return shown == ScreenText(UsageScreen);
}

bool BlankWithCursorHome(const TerminalModel& terminal) {
  for (int row = 0; row < terminal.Rows(); ++row) {
    if (!terminal.RowText(row).empty()) return false;
  }
  return terminal.CursorRow() == 0 && terminal.CursorColumn() == 0;
}

// The program ended normally, its own screen left blank with the cursor at
// the top-left, and left the terminal as it found it: the shell's screen
// back, the usage screen writing no closing line.
void ExpectCleanEnd(PtyProgram& program) {
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  const TerminalModel& left = program.ScreenAsLeft();
  EXPECT_TRUE(BlankWithCursorHome(left)) << left.Text();
  EXPECT_EQ(left.Attr(0, 0), 0x0F);
  EXPECT_EQ(left.Attr(24, 79), 0x0F);
  EXPECT_EQ(left.Attr(10, 40), 0x0F);
  EXPECT_TRUE(program.AlternateScreenUsed());
  EXPECT_TRUE(program.RestoredThenClosingLines());
  EXPECT_EQ(program.AfterAlternateScreen(), "");
  const TerminalModel& terminal = program.Screen();
  EXPECT_TRUE(BlankWithCursorHome(terminal)) << terminal.Text();
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_TRUE(program.TerminalSettingsRestored());
  EXPECT_EQ(program.UnreadInput(), 0u);
}

class UsageOnTerminal : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(UsageOnTerminal, DrawsTheUsageScreenAndEndsOnAKey) {
  TempTree directory;
  ASSERT_FALSE(directory.Root().empty());
  const std::string file = directory.Root() + "/X.TXT";
  std::FILE* created = std::fopen(file.c_str(), "w");
  ASSERT_NE(created, nullptr);
  std::fclose(created);

  PtyProgram program(directory.Root(), GetParam());
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(ShowsUsage)) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());

  const TerminalModel& terminal = program.Screen();
  EXPECT_EQ(terminal.Text(), ScreenText(UsageScreen));
  // Banner window: frame and text yellow on blue.
  EXPECT_EQ(terminal.Attr(1, 5), 0x1E);
  EXPECT_EQ(terminal.Attr(1, 40), 0x1E);
  EXPECT_EQ(terminal.Attr(2, 5), 0x1E);
  EXPECT_EQ(terminal.Attr(2, 12), 0x1E);
  EXPECT_EQ(terminal.Attr(3, 75), 0x1E);
  // Work window: frame yellow on blue, inside bright white on blue.
  EXPECT_EQ(terminal.Attr(5, 5), 0x1E);
  EXPECT_EQ(terminal.Attr(12, 75), 0x1E);
  EXPECT_EQ(terminal.Attr(20, 40), 0x1E);
  EXPECT_EQ(terminal.Attr(7, 7), 0x1F);
  EXPECT_EQ(terminal.Attr(19, 74), 0x1F);
  EXPECT_EQ(terminal.Attr(6, 6), 0x1F);
  // Around the windows: the bright white on black background.
  EXPECT_EQ(terminal.Attr(0, 0), 0x0F);
  EXPECT_EQ(terminal.Attr(4, 40), 0x0F);
  EXPECT_EQ(terminal.Attr(12, 2), 0x0F);
  EXPECT_EQ(terminal.Attr(24, 79), 0x0F);

  program.SendKeys("x");
  ExpectCleanEnd(program);
  // A terminal of the screen's own size is painted cell by cell, never cleared.
  EXPECT_EQ(program.Output().find("\x1b[2J"), std::string::npos);
  // The usage screen never searches or deletes.
  struct stat info{};
  EXPECT_EQ(stat(file.c_str(), &info), 0);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageOnTerminal,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"/H"},
                                           std::vector<std::string>{"X.TXT", "/h"},
                                           std::vector<std::string>{"/?"},
                                           std::vector<std::string>{"X.TXT", "/?"},
                                           std::vector<std::string>{"ABC.TXT/H"},
                                           std::vector<std::string>{"nodir/x.bak", "/H"}));

struct WaitKey {
  const char* name;
  std::string bytes;
};

void PrintTo(const WaitKey& key, std::ostream* os) { *os << key.name; }

class UsageKeys : public ::testing::TestWithParam<WaitKey> {};

// Each key ends the wait whole: nothing of it is left to the shell.
TEST_P(UsageKeys, EndTheWaitWithNothingLeftOver) {
  TempTree directory;
  PtyProgram program(directory.Root(), {"/H"});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(ShowsUsage)) << program.Screen().Text();
  program.SendKeys(GetParam().bytes);
  ExpectCleanEnd(program);
}

INSTANTIATE_TEST_SUITE_P(Keys, UsageKeys,
                         ::testing::Values(WaitKey{"page_down", "\x1b[6~"},
                                           WaitKey{"f1_ss3", "\x1bOP"},
                                           WaitKey{"ctrl_up", "\x1b[1;5A"},
                                           WaitKey{"enter", "\r"},
                                           WaitKey{"lone_escape", "\x1b"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UsageBreaks, CtrlCLeavesTheWaitGoingOn) {
  TempTree directory;
  PtyProgram program(directory.Root(), {});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(ShowsUsage)) << program.Screen().Text();

  program.SendKeys("\x03");
  // Read, and the program is back waiting for a key with the screen unchanged.
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_FALSE(program.Exited());
  EXPECT_EQ(program.Screen().Text(), ScreenText(UsageScreen));

  program.SendKeys(" ");
  ExpectCleanEnd(program);
}

TEST(UsageBreaks, SigintIsIgnored) {
  TempTree directory;
  PtyProgram program(directory.Root(), {});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(ShowsUsage)) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  program.Signal(SIGINT);
  program.Signal(SIGQUIT);
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_FALSE(program.Exited());
  program.SendKeys("n");
  ExpectCleanEnd(program);
}

TEST(UsageSignals, SigtermRestoresTheTerminalAndEnds) {
  TempTree directory;
  PtyProgram program(directory.Root(), {});
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(ShowsUsage)) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.TermSignal(), SIGTERM);
  EXPECT_TRUE(program.TerminalSettingsRestored());
  EXPECT_TRUE(program.Screen().CursorVisible());
  // The program's screen is left as it was, never cleared; the shell's is
  // back, and a signal writes no closing line.
  EXPECT_TRUE(ShowsUsage(program.ScreenAsLeft())) << program.ScreenAsLeft().Text();
  EXPECT_TRUE(program.RestoredThenClosingLines());
  EXPECT_EQ(program.AfterAlternateScreen(), "");
}

TEST(UsageTerminalSizes, ALargerTerminalIsClearedAndDrawnAtItsTopLeft) {
  TempTree directory;
  PtyProgram program(directory.Root(), {}, 30, 100);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(ShowsUsage)) << program.Screen().Text();
  const TerminalModel& terminal = program.Screen();
  EXPECT_TRUE(terminal.TextAt(2, 5, "│      Kolv - Quindle"));
  for (int row = 0; row < 30; ++row) {
    for (int column = 80; column < 100; ++column) {
      ASSERT_EQ(terminal.Char(row, column), U' ');
    }
  }
  for (int row = 25; row < 30; ++row) EXPECT_EQ(terminal.RowText(row), "");
  const std::string& output = program.Output();
  const std::size_t clear = output.find("\x1b[2J");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_EQ(output.find("\x1b[2J", clear + 1), std::string::npos) << "cleared only once";
  program.SendKeys("x");
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_TRUE(program.TerminalSettingsRestored());
}

TEST(UsageTerminalSizes, AResizeRepaintsTheWholeScreen) {
  TempTree directory;
  PtyProgram program(directory.Root(), {}, 16, 71);
  ASSERT_EQ(program.StartError(), "");
  // A terminal of 16 by 71 shows the work window whole, frame and all:
  // screen rows 5 to 20, columns 5 to 75. The cursor waits after the usage
  // text at screen row 17, column 53.
  std::vector<std::string> rows;
  std::string usage = ScreenText(UsageScreen);
  for (std::size_t end; (end = usage.find('\n')) != std::string::npos; usage.erase(0, end + 1))
    rows.push_back(usage.substr(0, end));
  const auto view = [&rows](const TerminalModel& t) {
    for (int row = 0; row < 16; ++row) {
      // Past the first five columns, each one byte (blanks).
      const std::string text = rows[5 + row].size() > 5 ? rows[5 + row].substr(5) : "";
      if (t.RowText(row) != text) return false;
    }
    return true;
  };
  ASSERT_TRUE(program.WaitUntil(view)) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_EQ(program.Screen().CursorRow(), 12);
  EXPECT_EQ(program.Screen().CursorColumn(), 48);
  program.Resize(25, 80);
  ASSERT_TRUE(program.WaitUntil(ShowsUsage)) << program.Screen().Text();
  EXPECT_EQ(program.Screen().Text(), ScreenText(UsageScreen));
  program.SendKeys("x");
  ExpectCleanEnd(program);
}

}  // namespace
}  // namespace kolv
