#include <gtest/gtest.h>

#include <string>

#include "platform/cell_screen.h"
#include "support/in_process.h"
#include "support/screen_dump.h"

namespace kolv {
namespace {

bool Shows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

struct DecisionCase {
  const char* tail;
  bool usage;
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << '"' << c.tail << '"'; }

class UsageDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(UsageDecisionTest, TakesTheUsageOrTheRunPathAndEndsWithZero) {
  const DecisionCase& c = GetParam();
  KolvResult result = RunKolvInProcess(c.tail, nullptr, "x");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  ASSERT_EQ(result.waits.size(), 1u) << "one keystroke ends either path";
  EXPECT_EQ(Shows(result.waits[0], "Command line usage:"), c.usage);
  EXPECT_EQ(Shows(result.waits[0], "No files found ... Press any key"), !c.usage);
  EXPECT_EQ(result.unreadKeys, 0u);
}

INSTANTIATE_TEST_SUITE_P(Lines, UsageDecisionTest,
                         ::testing::Values(DecisionCase{"", true}, DecisionCase{"   ", true},
                                           DecisionCase{" , \t,", true},
                                           DecisionCase{"/H", true}, DecisionCase{"/h", true},
                                           DecisionCase{"/help", true},
                                           DecisionCase{"/Hx", true},
                                           DecisionCase{"ABC.TXT/H", true},
                                           DecisionCase{"*.BAK /S /h", true},
                                           DecisionCase{"/S", false},
                                           DecisionCase{"/S /N", false}));

TEST(MainFlow, EndsBothPathsWithABlankScreenAndTheCursorTopLeft) {
  for (const char* tail : {"", "/S"}) {
    EXPECT_EQ(RunKolvInProcess(tail, nullptr, "x").exitCode, 0);
    const CellScreen& screen = Screen();
    EXPECT_EQ(DumpScreen(screen), std::string(ScreenRows, '\n')) << tail;
    for (int row = 0; row < ScreenRows; ++row)
      for (int column = 0; column < ScreenColumns; ++column)
        ASSERT_EQ(AttrAt(screen, column, row), 0x0F) << column << "," << row;
    EXPECT_TRUE(screen.CursorVisible);
    EXPECT_EQ(screen.CursorColumn, 0);
    EXPECT_EQ(screen.CursorRow, 0);
  }
}

TEST(MainFlow, WithoutAKeyTheUsagePauseEndsAtEndOfInput) {
  KolvResult result = RunKolvInProcess("/H", nullptr, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.waits.size(), 1u);
}

}  // namespace
}  // namespace kolv
