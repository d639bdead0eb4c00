/*
 * Starts the test platform with a command tail and checks what the parser makes of it: numbered
 * words, a linked list of switches, filespecs and option flags. The parsing calls take no line as
 * an argument, so each test has to start the platform first. BuildSwitchList must follow before
 * switches are looked at, while words can be read without it.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "support/in_process.h"

namespace kolv {
namespace {

// Words are numbered from 1. A word that fills its array has no ending NUL, so TextLength supplies
// the length.
std::vector<std::string> Words() {
  std::vector<std::string> words;
  for (unsigned i = 1; i <= CommandWordCount(); ++i) {
    char word[LineSize];
    CommandWord(static_cast<std::uint16_t>(i), word);
    words.emplace_back(word, TextLength(word));
  }
  return words;
}

// Switch texts in command-line order (the list holds them reversed).
std::vector<std::string> SwitchTexts() {
  std::vector<std::string> texts;
  for (const SwitchNode* node = SwitchList(); node != nullptr; node = node->Next)
    texts.insert(texts.begin(), std::string(node->Text, TextLength(node->Text)));
  return texts;
}

// StripSwitches cuts at the first '/': A.TXT/i leaves A.TXT, while /S/I leaves an empty text,
// which is passed over.
std::vector<std::string> Filespecs() {
  std::vector<std::string> specs;
  for (unsigned i = 1; i <= CommandWordCount(); ++i) {
    char word[64];
    CommandWord(static_cast<std::uint16_t>(i), word);
    StripSwitches(word);
    if (TextLength(word) != 0) specs.emplace_back(word, TextLength(word));
  }
  return specs;
}

struct LineCase {
  const char* tail;
  std::vector<std::string> words;
  std::vector<std::string> switches;
  std::vector<std::string> specs;
  const char* flags;  // the letters of the flags set, in S R I N order
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.tail << '"'; }

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, WordsSwitchesFilespecsAndFlags) {
  const LineCase& c = GetParam();
  StartTestPlatform(1 << 16, c.tail);
  BuildSwitchList();
  EXPECT_EQ(Words(), c.words);
  EXPECT_EQ(SwitchTexts(), c.switches);
  EXPECT_EQ(Filespecs(), c.specs);
  // All four start true, so the cases that expect no flags also prove that ReadOptions clears what
  // the line does not ask for.
  OptionFlags flags{true, true, true, true};
  ReadOptions(flags.IncludeSubdirs, flags.StartAtRoot, flags.IndividualVerify, flags.NoVerify);
  std::string set;
  if (flags.IncludeSubdirs) set += 'S';
  if (flags.StartAtRoot) set += 'R';
  if (flags.IndividualVerify) set += 'I';
  if (flags.NoVerify) set += 'N';
  EXPECT_EQ(set, c.flags);
}

// Words are joined by single blanks before switches are cut, and a switch runs to the next '/' or
// the line's end, so /S,*.BAK gives the one switch "S *.BAK". A flag goes by the switch's first
// letter in either case: /SI sets S alone, and "/ S" sets nothing because its switch starts with a
// blank.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"/S/I *.BAK", {"/S/I", "*.BAK"}, {"S", "I *.BAK"}, {"*.BAK"}, "SI"},
        LineCase{"*.BAK /s", {"*.BAK", "/s"}, {"s"}, {"*.BAK"}, "S"},
        LineCase{"/S,*.BAK", {"/S", "*.BAK"}, {"S *.BAK"}, {"*.BAK"}, "S"},
        LineCase{"A.TXT/i", {"A.TXT/i"}, {"i"}, {"A.TXT"}, "I"},
        LineCase{"/s /r", {"/s", "/r"}, {"s ", "r"}, {}, "SR"},
        LineCase{"//S", {"//S"}, {"", "S"}, {}, "S"},
        LineCase{"/S/I A.BAK", {"/S/I", "A.BAK"}, {"S", "I A.BAK"}, {"A.BAK"}, "SI"},
        LineCase{"/SI", {"/SI"}, {"SI"}, {}, "S"},
        LineCase{"/IN", {"/IN"}, {"IN"}, {}, "I"},
        LineCase{"/Sub /Root /Ind /Now", {"/Sub", "/Root", "/Ind", "/Now"},
                 {"Sub ", "Root ", "Ind ", "Now"}, {}, "SRIN"},
        LineCase{"/ S", {"/", "S"}, {" S"}, {"S"}, ""},
        LineCase{"/X", {"/X"}, {"X"}, {}, ""},
        LineCase{"TEMP/OLD.TXT", {"TEMP/OLD.TXT"}, {"OLD.TXT"}, {"TEMP"}, ""},
        LineCase{"A.BAK\tB.BAK", {"A.BAK", "B.BAK"}, {}, {"A.BAK", "B.BAK"}, ""},
        LineCase{"A.BAK,,  ,B.BAK", {"A.BAK", "B.BAK"}, {}, {"A.BAK", "B.BAK"}, ""},
        LineCase{" , ,\t ", {}, {}, {}, ""},
        LineCase{"", {}, {}, {}, ""},
        LineCase{"A.BAK/", {"A.BAK/"}, {}, {"A.BAK"}, ""},
        LineCase{"/s/S", {"/s/S"}, {"s", "S"}, {}, "S"},
        LineCase{"\xE4\xF6.TXT /n", {"\xE4\xF6.TXT", "/n"}, {"n"}, {"\xE4\xF6.TXT"}, "N"},
        LineCase{"/i/N", {"/i/N"}, {"i", "N"}, {}, "IN"},
        LineCase{"   /R", {"/R"}, {"R"}, {}, "R"}));

TEST(CommandWord, AWordLongerThanTheArrayArrivesCutWithoutNul) {
  StartTestPlatform(1 << 16, "ABCDEFGHIJ KL");
  char word[4] = {'#', '#', '#', '#'};
  CommandWord(1, word);
  EXPECT_EQ(std::string(word, 4), "ABCD");
  char roomy[4] = {'#', '#', '#', '#'};
  CommandWord(2, roomy);
  // A word that fits gets one NUL and no padding, so the last '#' survives.
  EXPECT_EQ(std::string(roomy, 4), std::string("KL\0#", 4));
}

TEST(CommandWord, NumberZeroAndNumbersPastTheEndGiveTheEmptyText) {
  StartTestPlatform(1 << 16, "A B");
  // With two words, 3 is the first number past the end; 65535 is the largest the type holds.
  for (std::uint16_t n : {0, 3, 65535}) {
    char word[8] = "junk";
    CommandWord(n, word);
    EXPECT_STREQ(word, "") << n;
  }
}

TEST(BuildSwitchList, TheJoinedLineStopsAt255Characters) {
  // These 301 characters gain a leading blank when joined. Of the 255 kept, two come before the
  // switch's text, leaving 253 letters.
  std::string tail = "/" + std::string(300, 'S');
  StartTestPlatform(1 << 16, tail.c_str());
  BuildSwitchList();
  EXPECT_EQ(TextLength(JoinedLine()), LineSize);
  ASSERT_NE(SwitchList(), nullptr);
  EXPECT_EQ(TextLength(SwitchList()->Text), LineSize - 2);  // the blank and '/' go first
  EXPECT_EQ(SwitchList()->Next, nullptr);
}

TEST(BuildSwitchList, RunsOutOfHeapWithTheFatalReport) {
  CapturedRun run = RunUnwindingCaptured([] {
    // Slashes with nothing between them still make switches, as in //S, so the nodes outgrow the
    // 1024-byte heap.
    std::string tail(2000, '/');
    StartTestPlatform(1024, tail.c_str());
    BuildSwitchList();
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Storage, Fatal error : Heap overflow");
}

// The switches here are "Help A" and "xS". Case counts, unlike in ReadOptions, and S fails because
// it is not first in its switch.
TEST(SwitchPresent, MatchesTheKeyAtTheStartOfASwitchExactly) {
  StartTestPlatform(1 << 16, "/Help A/xS");
  BuildSwitchList();
  EXPECT_TRUE(SwitchPresent("H"));
  EXPECT_TRUE(SwitchPresent("Help"));
  EXPECT_TRUE(SwitchPresent("x"));
  EXPECT_FALSE(SwitchPresent("h"));
  EXPECT_FALSE(SwitchPresent("S"));
  EXPECT_FALSE(SwitchPresent("HelpMe"));
}

}  // namespace
}  // namespace kolv
