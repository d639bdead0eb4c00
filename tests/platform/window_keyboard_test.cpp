#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/virtual/virtual_screen.h"
#include "platform/window.h"
#include "support/in_process.h"
#include "support/screen_dump.h"

namespace kolv {
namespace {

// Counts how often the keyboard service asks for a key.
class CountedKeys : public KeySource {
 public:
  explicit CountedKeys(std::string script) : keys_(std::move(script)) {}
  bool ReadKey(std::uint8_t& code) override {
    ++reads;
    return keys_.ReadKey(code);
  }
  int reads = 0;

 private:
  ScriptedKeys keys_;
};

TEST(KeyboardTest, GivesTheKeystrokesInOrderWithFunctionKeysAsTwoCodes) {
  ScriptedKeys keys(std::string("y\0\x51\r", 4));
  StartTestPlatform(1 << 16, "", nullptr, &keys);
  EXPECT_EQ(ReadKeyNoEcho(), 'y');
  EXPECT_EQ(ReadKeyNoEcho(), '\0');
  EXPECT_EQ(ReadKeyNoEcho(), '\x51');
  EXPECT_FALSE(KeyboardAtEnd());
  EXPECT_EQ(ReadKeyNoEcho(), '\r');
  EXPECT_FALSE(KeyboardAtEnd());
}

TEST(KeyboardTest, AtTheEndOfInputEveryReadGivesZeroAtOnce) {
  CountedKeys keys("n");
  StartTestPlatform(1 << 16, "", nullptr, &keys);
  EXPECT_EQ(ReadKeyNoEcho(), 'n');
  EXPECT_FALSE(KeyboardAtEnd());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadKeyNoEcho(), '\0');
    EXPECT_TRUE(KeyboardAtEnd());
  }
  // The source is not asked again once it has ended.
  EXPECT_EQ(keys.reads, 2);
}

TEST(KeyboardTest, ANewRunStartsWithTheInputOpen) {
  ScriptedKeys none;
  StartTestPlatform(1 << 16, "", nullptr, &none);
  ReadKeyNoEcho();
  ASSERT_TRUE(KeyboardAtEnd());
  ScriptedKeys more("a");
  StartTestPlatform(1 << 16, "", nullptr, &more);
  EXPECT_FALSE(KeyboardAtEnd());
  EXPECT_EQ(ReadKeyNoEcho(), 'a');
}

TEST(KeyboardTest, TheScreenIsFlushedBeforeEveryWait) {
  ScriptedKeys keys("ab");
  VirtualDisplay display;
  std::vector<std::string> seen;
  display.onFlush = [&seen](const CellScreen& screen) {
    seen.push_back(DumpRegion(screen, 0, 0, 9, 0));
  };
  StartTestPlatform(1 << 16, "", nullptr, &keys, &display);
  WriteText("first");
  ReadKeyNoEcho();
  WriteText(" next");
  ReadKeyNoEcho();
  ReadKeyNoEcho();  // at the end of input, too
  EXPECT_EQ(seen, (std::vector<std::string>{"first\n", "first next\n", "first next\n"}));
  EXPECT_EQ(display.flushes, 3);
}

}  // namespace
}  // namespace kolv
