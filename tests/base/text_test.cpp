/*
 * Pins down, byte by byte, how the fixed-size text helpers treat arrays that may lack a closing
 * NUL. A text ends at its first NUL or, without one, where its array ends, and writes are cut at
 * the destination's size. The cut rules run as one parameterised test over a table of arrays
 * before and after the call. The plain tests cover the forms that take their sizes from the
 * arrays, null pointers with a size of 0, joining, upper-casing and comparison.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kolv {
namespace {

// Takes the size from the caller, so the result also holds NULs and the bytes behind them; built
// from the pointer alone, it would end at the first NUL.
std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

// `full` has no NUL, so only the array's size can end the count at 3; in `shorter` the NUL at
// index 2 ends it, and X and Y are not counted.
TEST(TextLength, StopsAtNulOrFillsTheArray) {
  char full[3] = {'A', 'B', 'C'};
  char shorter[5] = {'A', 'B', '\0', 'X', 'Y'};
  EXPECT_EQ(TextLength(full), 3u);
  EXPECT_EQ(TextLength(shorter), 2u);
  EXPECT_EQ(TextLength(""), 0u);
}

// The cut rules at their edges. Each destination array is followed by guard
// bytes and each source by bytes that are not NUL, so a write past the array
// or a read past the source's size shows in the result.
enum class Write { Copy, Append, AppendChar };

// Array sizes are the strings' sizes, so a literal that holds a NUL needs the s suffix: "AB\0"s is
// three bytes, while a plain "AB\0" would become a std::string of two and change the case.
struct CutCase {
  const char* name;
  Write write;
  std::string before;  // the destination array, whole: its size is before.size()
  std::string source;  // the source array, whole: its size is source.size()
  std::string after;   // the destination array afterwards
};

class TextCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextCutTest, WritesOnlyInsideTheArrayAndEndsWithNulWhereThereIsRoom) {
  const CutCase& c = GetParam();
  const std::string guard = "@@@@";
  // The size passed on is that of `before` alone, so the first guard byte stands exactly one past
  // the array.
  std::string dst = c.before + guard;
  std::string src = c.source + "ZZZZ";
  switch (c.write) {
    case Write::Copy:
      CopyText(dst.data(), c.before.size(), src.data(), c.source.size());
      break;
    case Write::Append:
      AppendText(dst.data(), c.before.size(), src.data(), c.source.size());
      break;
    case Write::AppendChar:
      // at(0) throws on an empty source, so an AppendChar case needs at least one character.
      AppendChar(dst.data(), c.before.size(), c.source.at(0));
      break;
  }
  // One comparison covers the text, its NUL, the bytes behind it that must stay as they were, and
  // the guard.
  EXPECT_EQ(dst, c.after + guard);
}

using namespace std::string_literals;

// The edge is where the NUL no longer fits. In an array of 6, "ABC" and "DE" take 5 bytes and the
// NUL the last; "ABCD" and "EF" take all 6, and no NUL is written.
INSTANTIATE_TEST_SUITE_P(
    Edges, TextCutTest,
    ::testing::Values(
        CutCase{"CopyThatFillsTheArrayLeavesNoNul", Write::Copy, "####", "ABCD\0"s, "ABCD"},
        CutCase{"CopyCutAtTheDestinationsSize", Write::Copy, "###", "ABCDEF\0"s, "ABC"},
        CutCase{"CopyWithRoomEndsWithNul", Write::Copy, "######", "AB\0"s, "AB\0###"s},
        CutCase{"CopyStopsAtTheSourcesNul", Write::Copy, "######", "AB\0CD"s, "AB\0###"s},
        CutCase{"CopyOfAnEmptySource", Write::Copy, "####", "\0"s, "\0###"s},
        CutCase{"CopyOfASourceOfNoBytes", Write::Copy, "WXYZ", "", "\0XYZ"s},
        CutCase{"CopyOfASourceWithoutNul", Write::Copy, "########", "XYZ", "XYZ\0####"s},
        CutCase{"CopyOfASourceWithoutNulCut", Write::Copy, "##", "XYZ", "XY"},
        CutCase{"CopyIntoNoRoomWritesNothing", Write::Copy, "", "AB\0"s, ""},
        CutCase{"AppendAfterTheText", Write::Append, "AB\0###"s, "CD\0"s, "ABCD\0#"s},
        CutCase{"AppendThatJustFitsWithItsNul", Write::Append, "ABC\0##"s, "DE\0"s, "ABCDE\0"s},
        CutCase{"AppendThatJustFillsTheArray", Write::Append, "ABCD\0#"s, "EF\0"s, "ABCDEF"},
        CutCase{"AppendCutAtTheDestinationsSize", Write::Append, "ABCD\0#"s, "EFGH\0"s, "ABCDEF"},
        CutCase{"AppendIntoAFullText", Write::Append, "ABCDEF", "IJ\0"s, "ABCDEF"},
        CutCase{"AppendOfNothingIntoAFullText", Write::Append, "ABCDEF", "", "ABCDEF"},
        CutCase{"AppendOfAnEmptySource", Write::Append, "AB\0###"s, "\0"s, "AB\0###"s},
        CutCase{"AppendOfASourceWithoutNul", Write::Append, "AB\0####"s, "XYZ", "ABXYZ\0#"s},
        CutCase{"AppendStopsAtTheSourcesNul", Write::Append, "A\0####"s, "BC\0D"s, "ABC\0##"s},
        CutCase{"AppendToAnEmptyText", Write::Append, "\0###"s, "A\0"s, "A\0##"s},
        CutCase{"AppendIntoNoRoomWritesNothing", Write::Append, "", "AB\0"s, ""},
        CutCase{"AppendCharThatJustFits", Write::AppendChar, "AB\0"s, "C", "ABC"},
        CutCase{"AppendCharWithRoomEndsWithNul", Write::AppendChar, "AB\0#"s, "C", "ABC\0"s},
        CutCase{"AppendCharIntoAFullText", Write::AppendChar, "ABC", "D", "ABC"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(CopyText, ArrayFormsTakeTheArraysSizes) {
  char cut[3];
  CopyText(cut, "ABCDEF");
  EXPECT_EQ(Bytes(cut, 3), "ABC");
  char dst[6] = "AB";
  AppendText(dst, "CDEFGH");
  EXPECT_EQ(Bytes(dst, 6), "ABCDEF");
}

// An empty string_view's data is a null pointer: none is handed on to the
// C library, where even a length of 0 with a null pointer is undefined.
TEST(Text, ArraysOfNoBytesMayBeNullPointers) {
  // The size of 0 has to be looked at before the pointer is used.
  EXPECT_EQ(TextLength(nullptr, 0), 0u);
  char dst[4] = "XYZ";
  CopyText(dst, sizeof dst, nullptr, 0);
  // Copying nothing still ends the text: only the first byte becomes NUL, and Y and Z stay.
  EXPECT_EQ(Bytes(dst, 4), std::string("\0YZ\0", 4));
  AppendText(nullptr, 0, "AB", 3);
  // The literal "" is an array of one NUL, so both sides are texts of length 0 although their
  // sizes differ.
  EXPECT_TRUE(TextEquals(nullptr, 0, "", 1));
  EXPECT_FALSE(TextEquals(nullptr, 0, "A", 2));
}

// 'D', ':' and the six characters of "\WORK\" take 8 of the 10 bytes, which leaves room for "A."
// and no NUL. That result is therefore compared by size, and only the roomy one as a C string.
TEST(JoinText, JoinsTextsAndCharactersWithCutting) {
  char dst[10];
  JoinText(dst, 'D', ':', "\\WORK\\", "A.BAK");
  EXPECT_EQ(Bytes(dst, 10), "D:\\WORK\\A.");
  char roomy[16];
  JoinText(roomy, "A", '.', "B");
  EXPECT_STREQ(roomy, "A.B");
}

// '`' and '{' are the neighbours of 'a' and 'z', where a range check off by one would show. 0xE4
// is negative where char is signed and has to come back unchanged.
TEST(UpperCaseChar, OnlyLettersAToZChange) {
  EXPECT_EQ(UpperCaseChar('a'), 'A');
  EXPECT_EQ(UpperCaseChar('z'), 'Z');
  EXPECT_EQ(UpperCaseChar('A'), 'A');
  EXPECT_EQ(UpperCaseChar('{'), '{');
  EXPECT_EQ(UpperCaseChar('`'), '`');
  EXPECT_EQ(UpperCaseChar(static_cast<char>(0xE4)), static_cast<char>(0xE4));
}

// `a` is 8 bytes with a NUL after the third, `b` is 3 bytes with none; they are equal because only
// the characters before the end count.
TEST(TextEquals, ComparesTextsNotArrays) {
  char a[8] = "ABC";
  char b[3] = {'A', 'B', 'C'};
  EXPECT_TRUE(TextEquals(a, b));
  EXPECT_FALSE(TextEquals(a, "ABCD"));
  EXPECT_FALSE(TextEquals(a, "abc"));
}

}  // namespace
}  // namespace kolv
