/*
 * Pins down the fixed-size text routines: a text ends at its NUL or at the end of its array, and a
 * result that is too long is cut. Full arrays are compared through Bytes, by size, because they
 * have no NUL at which a string comparison could stop.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kolv {
namespace {

std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

TEST(TextLength, StopsAtNulOrFillsTheArray) {
  char full[3] = {'A', 'B', 'C'};
  char shorter[5] = {'A', 'B', '\0', 'X', 'Y'};
  EXPECT_EQ(TextLength(full), 3u);
  EXPECT_EQ(TextLength(shorter), 2u);
  EXPECT_EQ(TextLength(""), 0u);
}

TEST(CopyText, CutsAtTheDestinationAndWritesNulOnlyWhereThereIsRoom) {
  char exact[4];
  std::memset(exact, '#', sizeof exact);
  CopyText(exact, "ABCD");
  EXPECT_EQ(Bytes(exact, 4), "ABCD");  // full: no NUL

  char cut[3];
  CopyText(cut, "ABCDEF");
  EXPECT_EQ(Bytes(cut, 3), "ABC");

  char roomy[6];
  std::memset(roomy, '#', sizeof roomy);
  CopyText(roomy, "AB");
  // The explicit length keeps the inner NUL in the expected string; the three '#' show that
  // nothing is written after it.
  EXPECT_EQ(Bytes(roomy, 6), std::string("AB\0###", 6));
}

TEST(CopyText, TakesAnUnterminatedSourceWhole) {
  char source[3] = {'X', 'Y', 'Z'};
  char dst[8];
  CopyText(dst, source);
  EXPECT_STREQ(dst, "XYZ");
}

TEST(AppendText, AppendsAfterTheTextAndCuts) {
  char dst[6] = "AB";
  AppendText(dst, "CD");
  EXPECT_STREQ(dst, "ABCD");
  AppendText(dst, "EFGH");
  EXPECT_EQ(Bytes(dst, 6), "ABCDEF");
  AppendText(dst, "IJ");  // already full: unchanged
  EXPECT_EQ(Bytes(dst, 6), "ABCDEF");
}

TEST(JoinText, JoinsTextsAndCharactersWithCutting) {
  char dst[10];
  // 2 + 6 + 5 = 13 characters for 10 places: "D:" and "\WORK\" take 8, which leaves two for "A.".
  JoinText(dst, 'D', ':', "\\WORK\\", "A.BAK");
  EXPECT_EQ(Bytes(dst, 10), "D:\\WORK\\A.");
  char roomy[16];
  JoinText(roomy, "A", '.', "B");
  EXPECT_STREQ(roomy, "A.B");
}

TEST(UpperCaseChar, OnlyLettersAToZChange) {
  EXPECT_EQ(UpperCaseChar('a'), 'A');
  EXPECT_EQ(UpperCaseChar('z'), 'Z');
  EXPECT_EQ(UpperCaseChar('A'), 'A');
  // '{' follows 'z' and '`' precedes 'a' in ASCII, so these two catch a range that is one too
  // wide.
  EXPECT_EQ(UpperCaseChar('{'), '{');
  EXPECT_EQ(UpperCaseChar('`'), '`');
  EXPECT_EQ(UpperCaseChar(static_cast<char>(0xE4)), static_cast<char>(0xE4));
}

TEST(TextEquals, ComparesTextsNotArrays) {
  char a[8] = "ABC";
  char b[3] = {'A', 'B', 'C'};
  EXPECT_TRUE(TextEquals(a, b));
  EXPECT_FALSE(TextEquals(a, "ABCD"));
  EXPECT_FALSE(TextEquals(a, "abc"));
}

}  // namespace
}  // namespace kolv
