#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/virtual/virtual_drives.h"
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
  void DiscardTypedKeys() override { keys_.DiscardTypedKeys(); }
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

// A wait begins with the first read after the screen changed: the keys typed
// before it are dropped there (a pipe or a script keeps them). The reads of
// one wait, the scan code after a 00h among them, follow each other with no
// change between.
TEST(KeyboardTest, AReadAfterTheScreenChangedBeginsAWait) {
  ScriptedKeys keys(std::string("ab\0\x48" "cd", 6));
  StartTestPlatform(1 << 16, "", nullptr, &keys);
  WriteText("first prompt");
  EXPECT_EQ(ReadKeyNoEcho(), 'a');
  EXPECT_EQ(ReadKeyNoEcho(), 'b');  // an ignored key: the same wait goes on
  WriteText("second prompt");
  EXPECT_EQ(ReadKeyNoEcho(), '\0');
  WriteText("!");  // the scan code still belongs to the keystroke begun
  EXPECT_EQ(ReadKeyNoEcho(), '\x48');
  EXPECT_EQ(ReadKeyNoEcho(), 'c');
  EXPECT_EQ(keys.WaitStarts(), (std::vector<std::size_t>{0, 2}));
}

TEST(KeyboardTest, TheFirstReadOfARunBeginsAWait) {
  ScriptedKeys keys("ab");
  StartTestPlatform(1 << 16, "", nullptr, &keys);
  ReadKeyNoEcho();
  ReadKeyNoEcho();
  EXPECT_EQ(keys.WaitStarts(), (std::vector<std::size_t>{0}));
}

TEST(KeyboardTest, NoWaitBeginsOnceTheInputHasEnded) {
  ScriptedKeys keys("a");
  StartTestPlatform(1 << 16, "", nullptr, &keys);
  ReadKeyNoEcho();
  WriteText("next");
  ReadKeyNoEcho();  // the end of input
  WriteText("and the next");
  ReadKeyNoEcho();
  EXPECT_EQ(keys.WaitStarts(), (std::vector<std::size_t>{0, 1}));
}

// Whole runs: where each wait of the program begins, counted in keystroke
// bytes read before it. Every pause, question and "Press any key" is one;
// ignored keys and the two codes of an extended key stay inside theirs.
struct WaitCase {
  const char* name;
  const char* tail;
  int files;                      // F00.BAK ... in D:\WORK
  std::string keys;
  std::vector<std::size_t> starts;
  int erased;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class ProgramWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ProgramWaits, BeginAtEveryPromptAndNowhereElse) {
  const WaitCase& c = GetParam();
  VirtualDrives drives;
  drives.AddDrive('D', "\\WORK");
  for (int i = 0; i < c.files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "D:\\WORK\\F%02d.BAK", i);
    drives.AddFile(name);
  }
  const KolvResult result = RunKolvInProcess(c.tail, &drives, c.keys);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.waitStarts, c.starts);
  EXPECT_EQ(static_cast<int>(drives.Erased().size()), c.erased);
  EXPECT_EQ(result.unreadKeys, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramWaits,
    ::testing::Values(
        WaitCase{"list_question_with_ignored_keys", "*.BAK", 2, std::string("x\0\x51qy", 5),
                 {0}, 2},
        WaitCase{"pause_then_question", "*.BAK", 12, " y", {0, 1}, 12},
        WaitCase{"pause_ended_by_an_extended_key", "*.BAK", 12, std::string("\0\x51n", 3),
                 {0, 2}, 0},
        WaitCase{"two_pauses_then_question", "*.BAK", 26, std::string("ab\0\x48y", 5),
                 {0, 1, 2}, 26},
        WaitCase{"per_file_questions", "*.BAK /I", 2, "xyn", {0, 2}, 1},
        WaitCase{"per_file_extended_key", "*.BAK /I", 2, std::string("\0\x48yq", 4), {0, 3}, 1},
        WaitCase{"usage_screen", "", 0, std::string("\0\x3b", 2), {0}, 0},
        WaitCase{"nothing_found", "*.XYZ", 1, "a", {0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
