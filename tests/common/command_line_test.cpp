/*
 * Feeds command tails to the parser and checks what comes out as words, switch texts, filespecs
 * and option flags. The parsed line is state shared by the functions under test, so a test first
 * calls StartTestPlatform with its tail, then BuildSwitchList, and only then reads. Helpers gather
 * the results into vectors and strings, which two table-driven suites compare with their cases:
 * one for how lines are split, one for which lines are held whole or refused. Single tests cover
 * cut words, numbers out of range, very many words, long switches, a full heap and the matching of
 * keys.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/dos.h"
#include "support/in_process.h"

namespace kolv {
namespace {

// Words are numbered from 1. One that fills its array may come without a NUL, so its length is
// measured within the array.
std::vector<std::string> Words() {
  std::vector<std::string> words;
  for (std::uint32_t i = 1; i <= CommandWordCount(); ++i) {
    char word[LineSize];
    CommandWord(i, word);
    words.emplace_back(word, TextLength(word));
  }
  return words;
}

// Switch texts in command-line order (the list holds them reversed).
std::vector<std::string> SwitchTexts() {
  // The list starts with the last switch of the line, so putting each text in front restores the
  // typed order.
  std::vector<std::string> texts;
  for (const SwitchNode* node = SwitchList(); node != nullptr; node = node->Next)
    texts.insert(texts.begin(), std::string(node->Text));
  return texts;
}

// Strips the switches from each word and keeps what is left: "A.TXT/i" gives "A.TXT", while "/S/I"
// leaves nothing and is dropped.
std::vector<std::string> Filespecs() {
  std::vector<std::string> specs;
  for (std::uint32_t i = 1; i <= CommandWordCount(); ++i) {
    char word[PathSize];
    CommandWord(i, word);
    StripSwitches(word);
    if (TextLength(word) != 0) specs.emplace_back(word, TextLength(word));
  }
  return specs;
}

// The letters of the flags ReadOptions sets, in their order: "SRIN" for all.
std::string FlagsRead() {
  // All four start as true, so a flag that ReadOptions failed to clear would show up as a letter
  // too many.
  OptionFlags flags{true, true, true, true};
  ReadOptions(flags.IncludeSubdirs, flags.StartAtRoot, flags.IndividualVerify, flags.NoVerify);
  std::string set;
  if (flags.IncludeSubdirs) set += 'S';
  if (flags.StartAtRoot) set += 'R';
  if (flags.IndividualVerify) set += 'I';
  if (flags.NoVerify) set += 'N';
  return set;
}

// One command tail and the four views of it that must agree with each other.
struct LineCase {
  const char* tail;
  std::vector<std::string> words;
  // A switch text runs from behind its '/' to the next '/' or the line's end, across words: "/S/I
  // *.BAK" gives "S" and "I *.BAK". An empty one counts between two slashes, but a '/' that ends
  // the line gives none.
  std::vector<std::string> switches;
  std::vector<std::string> specs;
  const char* flags;  // the letters of the flags set, in S R I N order
};

// GoogleTest finds this by argument-dependent lookup and prints the tail with a failing case; the
// suites give their cases no names of their own.
void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.tail << '"'; }

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

// The words are read twice, by Words and again by Filespecs, so reading must not use them up.
TEST_P(CommandLineTest, WordsSwitchesFilespecsAndFlags) {
  const LineCase& c = GetParam();
  StartTestPlatform(1 << 16, c.tail);
  BuildSwitchList();
  EXPECT_EQ(Words(), c.words);
  EXPECT_EQ(SwitchTexts(), c.switches);
  EXPECT_EQ(Filespecs(), c.specs);
  EXPECT_EQ(FlagsRead(), c.flags);
}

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
                 {"Sub ", "Root ", "Ind ", "Now"}, {}, "SRI"},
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

// N takes every question away, so it counts only from a switch word of single
// letters, each after its '/'. /Now, host paths typed with '/' and N glued to
// a filespec set nothing; S, R and I are read from the switch texts as ever.
INSTANTIATE_TEST_SUITE_P(
    NoVerifyWords, CommandLineTest,
    ::testing::Values(
        LineCase{"/N", {"/N"}, {"N"}, {}, "N"},
        LineCase{"/n", {"/n"}, {"n"}, {}, "N"},
        LineCase{"/Now", {"/Now"}, {"Now"}, {}, ""},
        LineCase{"/nix /null", {"/nix", "/null"}, {"nix ", "null"}, {}, ""},
        LineCase{"/N/1", {"/N/1"}, {"N", "1"}, {}, ""},
        LineCase{"/S/N1", {"/S/N1"}, {"S", "N1"}, {}, "S"},
        LineCase{"/S/N", {"/S/N"}, {"S", "N"}, {}, "SN"},
        LineCase{"/s/i/n", {"/s/i/n"}, {"s", "i", "n"}, {}, "SIN"},
        LineCase{"*.BAK /N", {"*.BAK", "/N"}, {"N"}, {"*.BAK"}, "N"},
        LineCase{"/N,*.BAK", {"/N", "*.BAK"}, {"N *.BAK"}, {"*.BAK"}, "N"},
        LineCase{"*.BAK/N", {"*.BAK/N"}, {"N"}, {"*.BAK"}, ""},
        LineCase{"*.BAK/S/N", {"*.BAK/S/N"}, {"S", "N"}, {"*.BAK"}, "S"},
        LineCase{"src/new.c", {"src/new.c"}, {"new.c"}, {"src"}, ""},
        LineCase{"docs/notes", {"docs/notes"}, {"notes"}, {"docs"}, ""},
        LineCase{"../backup/new.txt", {"../backup/new.txt"}, {"backup", "new.txt"}, {".."}, ""},
        LineCase{"/var/log/nginx", {"/var/log/nginx"}, {"var", "log", "nginx"}, {}, ""},
        LineCase{"c:/nobackup/*.bak", {"c:/nobackup/*.bak"}, {"nobackup", "*.bak"}, {"c:"}, ""},
        LineCase{"old/items.txt", {"old/items.txt"}, {"items.txt"}, {"old"}, "I"},
        LineCase{"/S/Now", {"/S/Now"}, {"S", "Now"}, {}, "S"},
        LineCase{"/N/", {"/N/"}, {"N"}, {}, ""},
        LineCase{"//N", {"//N"}, {"", "N"}, {}, ""},
        LineCase{"/N1", {"/N1"}, {"N1"}, {}, ""},
        LineCase{"/IN", {"/IN"}, {"IN"}, {}, "I"}));

// The ten-letter word fills all 4 bytes, so no NUL fits. The '#' behind "KL" and its NUL shows
// that the rest of the array is not padded.
TEST(CommandWord, AWordLongerThanTheArrayArrivesCutWithoutNul) {
  StartTestPlatform(1 << 16, "ABCDEFGHIJ KL");
  BuildSwitchList();
  char word[4] = {'#', '#', '#', '#'};
  CommandWord(1, word);
  EXPECT_EQ(std::string(word, 4), "ABCD");
  char roomy[4] = {'#', '#', '#', '#'};
  CommandWord(2, roomy);
  EXPECT_EQ(std::string(roomy, 4), std::string("KL\0#", 4));
}

// The line has two words, so 3 is the first number past the end. 65537 would wrap to 1 in 16 bits
// and give "A"; the array starts as "junk" to show that it is emptied.
TEST(CommandWord, NumberZeroAndNumbersPastTheEndGiveTheEmptyText) {
  StartTestPlatform(1 << 16, "A B");
  BuildSwitchList();
  for (std::uint32_t n : {0u, 3u, 65535u, 65537u}) {
    char word[8] = "junk";
    CommandWord(n, word);
    EXPECT_STREQ(word, "") << n;
  }
}

// A line is held whole however long it is, or refused: a filespec (the text
// before a word's first '/') that would be cut where the search reads it (a
// path's 255 characters, an extension's 3) could name other files.
struct FitCase {
  const char* name;
  std::string tail;
  bool fits;
  // Each word counts its characters and one more: "A.BAK /S" gives 6 + 3 = 9, however many
  // separators were typed.
  std::size_t joined;  // the joined line's length when it fits
  const char* flags;   // as in the line table, when it fits
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// Leaves a blank after the last word too, so that a caller can put a further word directly behind
// the result.
std::string Words(std::size_t count, const std::string& word) {
  std::string tail;
  for (std::size_t i = 0; i < count; ++i) tail += word + ' ';
  return tail;
}

class CommandLineFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(CommandLineFitTest, HoldsTheLineWholeOrRefusesIt) {
  const FitCase& c = GetParam();
  StartTestPlatform(1 << 16, c.tail.c_str());
  BuildSwitchList();
  // An assertion and not an expectation, since the checks below are chosen by c.fits and would
  // mislead if the parser had decided otherwise.
  ASSERT_EQ(CommandLineFits(), c.fits);
  std::string flags = FlagsRead();
  if (c.fits) {
    EXPECT_EQ(JoinedLength(), c.joined);
    // The text is measured up to its first NUL, so this also shows that it is NUL-terminated and
    // holds no NUL earlier than the stated length.
    EXPECT_EQ(std::string(JoinedLine()).size(), c.joined);
    EXPECT_EQ(flags, c.flags);
  } else {
    // Nothing of a refused line is taken up.
    EXPECT_EQ(JoinedLength(), 0u);
    EXPECT_STREQ(JoinedLine(), "");
    EXPECT_EQ(SwitchList(), nullptr);
    EXPECT_EQ(CommandWordCount(), 0u);
  }
}

// The limits are on a filespec, not on the line: 251 letters and ".BAK" make 255 and fit, one
// letter more is refused, and a "/S" behind them does not count. An extension starts after the
// first dot of the last path component and includes later dots, so "A.B.C" has "B.C" and fits,
// while "B.C.DE" has the four characters "C.DE". A leading ".." is not taken as that dot.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineFitTest,
    ::testing::Values(
        // *.BAK /N <filler> /I: 6 + 3 + (1 + filler) + 3 joined characters.
        FitCase{"late_i_past_255", std::string("*.BAK /N /").append(242, 'X') + " /I", true, 256, "IN"},
        FitCase{"late_i_past_many_words", std::string("*.BAK /N ").append(Words(90, "WW")) + "/I", true, 282, "IN"},
        FitCase{"spec_of_255", std::string(251, 'A') + ".BAK", true, 256, ""},
        FitCase{"spec_of_256", std::string(252, 'A') + ".BAK", false, 0, ""},
        FitCase{"spec_of_255_with_switch", std::string(251, 'A') + ".BAK/S", true, 258, "S"},
        FitCase{"spec_of_256_with_switch", std::string(252, 'A') + ".BAK/S", false, 0, ""},
        FitCase{"late_long_spec", std::string("A.BAK /I ").append(256, 'B'), false, 0, ""},
        FitCase{"switch_word_of_1000", std::string("/").append(999, 'S'), true, 1001, "S"},
        FitCase{"extension_of_3", "A.BAK /S", true, 9, "S"},
        FitCase{"extension_of_4", "A.BAKU /S", false, 0, ""},
        FitCase{"extension_of_4_late", "A.BAK B.C.DE", false, 0, ""},
        FitCase{"extension_of_3_with_its_dot", "A.B.C", true, 6, ""},
        FitCase{"extension_after_a_drive", "D:X.BAKU", false, 0, ""},
        FitCase{"extension_of_a_directory", "OLD.BACKUP\\*.BAK", true, 17, ""},
        FitCase{"extension_after_the_parent", "..\\*.BAKS", false, 0, ""},
        FitCase{"parent_is_no_dot", "..BAK", true, 6, ""},
        FitCase{"extension_cut_by_a_switch", "A.BAK/NEWER", true, 12, ""},
        FitCase{"separators_do_not_count", std::string(100000, ',') + "A.BAK" +
                    std::string(100000, ' ') + "/i",
                true, 9, "I"}),
    [](const auto& info) { return std::string(info.param.name); });

// More words than a 16-bit count holds: each is read, the last one too, and a
// switch after them all still counts.
TEST(CommandWordCount, CountsPast65535Words) {
  // In 16 bits this count would wrap to 70000 - 65536 = 4464.
  constexpr std::uint32_t count = 70000;
  std::string tail;
  // Each word carries its own number, so a word fetched from the wrong place shows which one it
  // was.
  for (std::uint32_t i = 1; i <= count; ++i) tail += 'W' + std::to_string(i) + ".BAK ";
  tail += "/I";
  // The tail alone is 758,896 characters, far beyond the 1 << 16 that most tests here pass as the
  // first argument.
  StartTestPlatform(std::size_t{1} << 22, tail.c_str());
  BuildSwitchList();
  ASSERT_TRUE(CommandLineFits());
  ASSERT_EQ(CommandWordCount(), count + 1);
  // The numbers lie on both sides of the 16-bit limit; 65537 would give the first word if it were
  // cut to 16 bits.
  for (std::uint32_t n : {1u, 65535u, 65536u, 65537u, count}) {
    char word[PathSize];
    CommandWord(n, word);
    EXPECT_EQ(std::string(word), 'W' + std::to_string(n) + ".BAK") << n;
  }
  char last[PathSize];
  CommandWord(count + 1, last);
  EXPECT_STREQ(last, "/I");
  EXPECT_EQ(FlagsRead(), "I");
}

// No second '/' ends the switch, so its text takes in the blank and the filespec too: 999 + 6 =
// 1005 characters in a single node.
TEST(BuildSwitchList, ASwitchTextLongerThanTheSystemsLineIsKeptWhole) {
  std::string tail = std::string("/").append(999, 'S') + " A.BAK";
  StartTestPlatform(1 << 16, tail.c_str());
  BuildSwitchList();
  ASSERT_NE(SwitchList(), nullptr);
  EXPECT_EQ(std::string(SwitchList()->Text), std::string(999, 'S') + " A.BAK");
  EXPECT_EQ(SwitchList()->Next, nullptr);
}

// Each '/' followed by another makes a switch with an empty text, so 254 of them ask for 253
// nodes, more than a size of 1024 can hold. The steps run inside RunUnwindingCaptured because the
// failure ends the run; its exit code and output come back as values to compare.
TEST(BuildSwitchList, RunsOutOfHeapWithTheFatalReport) {
  CapturedRun run = RunUnwindingCaptured([] {
    std::string tail(254, '/');
    StartTestPlatform(1024, tail.c_str());
    BuildSwitchList();
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Storage, Fatal error : Heap overflow\n");
}

// The switch texts are "Help A" and "xS". A key has to match from the first character and in the
// same case, unlike the option letters: "S" stands only second in "xS", and "HelpMe" differs at
// its fifth character, where the text has a blank.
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
