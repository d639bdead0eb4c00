#include "driver/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/wait_for_key.h"
#include "platform/cell_screen.h"
#include "platform/keyboard.h"
#include "platform/virtual/virtual_screen.h"
#include "screen/screen_layout.h"
#include "support/in_process.h"
#include "support/screen_dump.h"
#include "support/usage_screen.h"

namespace kolv {
namespace {

// The platform with the program's two windows open, the keys from `script`,
// and the screen kept as it stood at each flush, that is at each key wait.
class UsageTest : public ::testing::Test {
 protected:
  void Start(std::string script) {
    keys = ScriptedKeys(std::move(script));
    display.onFlush = [this](const CellScreen& screen) { waits.push_back(screen); };
    StartTestPlatform(1 << 20, "", nullptr, &keys, &display);
    OpenScreen(list);
  }

  FileList list;
  ScriptedKeys keys;
  VirtualDisplay display;
  std::vector<CellScreen> waits;
};

TEST_F(UsageTest, TheWholeScreenAtTheWaitForTheKey) {
  Start("x");
  ShowUsage();
  ASSERT_EQ(waits.size(), 1u);
  const CellScreen& shown = waits[0];
  EXPECT_EQ(DumpScreen(shown), ScreenText(UsageScreen));

  // The banner text from screen column 6 of row 2, in yellow on blue.
  EXPECT_EQ(CharAt(shown, 6, 2), ' ');
  EXPECT_EQ(CharAt(shown, 12, 2), 'K');
  for (int column = 6; column <= 25; ++column) EXPECT_EQ(AttrAt(shown, column, 2), 0x1E);
  // Both frames in yellow on blue, the work window's inside in white on blue.
  for (int column = 5; column <= 75; ++column) {
    EXPECT_EQ(AttrAt(shown, column, 1), 0x1E);
    EXPECT_EQ(AttrAt(shown, column, 3), 0x1E);
    EXPECT_EQ(AttrAt(shown, column, 5), 0x1E);
    EXPECT_EQ(AttrAt(shown, column, 20), 0x1E);
  }
  for (int row = 6; row <= 19; ++row) {
    EXPECT_EQ(AttrAt(shown, 5, row), 0x1E);
    EXPECT_EQ(AttrAt(shown, 75, row), 0x1E);
    for (int column = 6; column <= 74; ++column)
      ASSERT_EQ(AttrAt(shown, column, row), 0x1F) << column << "," << row;
  }
  // The switches stand in the 15th column of their texts: screen column 21.
  for (int row = 11; row <= 15; ++row) EXPECT_EQ(CharAt(shown, 21, row), '/') << row;
  // The cursor stands after the last text.
  EXPECT_TRUE(shown.CursorVisible);
  EXPECT_EQ(shown.CursorColumn, 53);
  EXPECT_EQ(shown.CursorRow, 17);
}

struct KeyCase {
  const char* name;
  std::string script;
  std::size_t unread;  // keystroke bytes left after one WaitForKey
};

class WaitForKeyTest : public UsageTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WaitForKeyTest, TakesOneWholeKeystroke) {
  Start(GetParam().script);
  WaitForKey();
  EXPECT_EQ(keys.Unread(), GetParam().unread);
  EXPECT_FALSE(KeyboardAtEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WaitForKeyTest,
    ::testing::Values(KeyCase{"Character", "ab", 1}, KeyCase{"Enter", "\r", 0},
                      KeyCase{"CtrlC", "\x03y", 1},
                      KeyCase{"FunctionKey", std::string("\0\x51", 2), 0},
                      KeyCase{"FunctionKeyThenCharacter", std::string("\0\x3By", 3), 1},
                      KeyCase{"ZeroScanCode", std::string("\0\0z", 3), 1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(UsageTest, AFunctionKeyEndsTheUsageScreenWholeAndShowsNothing) {
  Start(std::string("\0\x51", 2));
  ShowUsage();
  EXPECT_EQ(keys.Unread(), 0u);
  EXPECT_FALSE(KeyboardAtEnd());
  ASSERT_EQ(waits.size(), 2u);  // the key's two codes
  EXPECT_EQ(DumpScreen(Screen()), DumpScreen(waits[0]));
  EXPECT_EQ(DumpScreen(Screen()), ScreenText(UsageScreen));
}

TEST_F(UsageTest, WithoutInputTheWaitEndsAtOnce) {
  Start("");
  ShowUsage();
  EXPECT_TRUE(KeyboardAtEnd());
  EXPECT_EQ(DumpScreen(Screen()), ScreenText(UsageScreen));
}

}  // namespace
}  // namespace kolv
