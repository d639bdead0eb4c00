/*
 * Checks code page 437 in both directions the library offers: code to Unicode code point, and code
 * to UTF-8 bytes. Expected glyphs are written as UTF-8 literals and decoded by the small decoder
 * here, which also turns the bytes from Cp437Utf8 back into a code point for comparison. The glyph
 * rows and the ASCII test together cover all 256 codes.
 */
#include "platform/portable/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kolv {
namespace {

// The code points of a UTF-8 text, for writing expected glyphs as glyphs.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    // The lead byte gives the length, and the shifted mask keeps its payload bits. For C3 A9 the
    // mask is 3Fh >> 1 = 1Fh, so C3 gives 3 and the point is 3 << 6 | 29h = E9h. Nothing is
    // validated: the text must be well-formed UTF-8.
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    points.push_back(point);
    i += static_cast<std::size_t>(length);
  }
  return points;
}

struct GlyphRow {
  int first;          // the code of the first glyph
  const char* glyphs; // as the screen shows them, one after another
};

class Cp437Rows : public ::testing::TestWithParam<GlyphRow> {};

TEST_P(Cp437Rows, ShowsTheScreenGlyphs) {
  const GlyphRow& row = GetParam();
  const std::vector<char32_t> expected = CodePoints(row.glyphs);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Codes follow from position, so a glyph left out of a literal shifts all those after it.
    const int code = row.first + static_cast<int>(i);
    EXPECT_EQ(Cp437CodePoint(static_cast<std::uint8_t>(code)), expected[i])
        << "code " << std::hex << code;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp437Rows,
    ::testing::Values(GlyphRow{0x01, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"},
                      GlyphRow{0x7F, "⌂"},
                      GlyphRow{0x80, "ÇüéâäàåçêëèïîìÄÅ"},
                      GlyphRow{0x90, "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"},
                      GlyphRow{0xA0, "áíóúñÑªº¿⌐¬½¼¡«»"},
                      GlyphRow{0xB0, "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"},
                      GlyphRow{0xC0, "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"},
                      GlyphRow{0xD0, "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"},
                      GlyphRow{0xE0, "αßΓπΣσµτΦΘΩδ∞φε∩"},
                      GlyphRow{0xF0, "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"}));

TEST(Cp437, NulIsABlankAndPrintableAsciiIsItself) {
  EXPECT_EQ(Cp437CodePoint(0x00), U' ');
  for (int code = 0x20; code < 0x7F; ++code) {
    EXPECT_EQ(Cp437CodePoint(static_cast<std::uint8_t>(code)), static_cast<char32_t>(code));
  }
}

// Starts at 1 because NUL and 20h both give a space. FFh still counts as distinct, being U+00A0.
TEST(Cp437, EveryCodeButNulHasAGlyphOfItsOwn) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    EXPECT_TRUE(seen.insert(Cp437CodePoint(static_cast<std::uint8_t>(code))).second)
        << "code " << std::hex << code;
  }
}

TEST(Cp437, Utf8FormsDecodeToTheGlyphAndHoldNoControlByte) {
  for (int code = 0; code < 256; ++code) {
    char bytes[Cp437Utf8Size];
    const std::size_t length = Cp437Utf8(static_cast<std::uint8_t>(code), bytes);
    // Fatal checks, because the string below copies length bytes out of the buffer.
    ASSERT_GE(length, 1u);
    ASSERT_LE(length, Cp437Utf8Size);
    const std::string text(bytes, length);
    for (char byte : text) {
      // Where char is signed, a byte from 80h up would be negative and count as below 20h.
      const auto b = static_cast<unsigned char>(byte);
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << "code " << std::hex << code;
    }
    const std::vector<char32_t> points = CodePoints(text);
    ASSERT_EQ(points.size(), 1u) << "code " << std::hex << code;
    EXPECT_EQ(points[0], Cp437CodePoint(static_cast<std::uint8_t>(code)));
    // No C1 control either: those would act on the terminal too.
    EXPECT_FALSE(points[0] >= 0x80 && points[0] < 0xA0) << "code " << std::hex << code;
  }
}

}  // namespace
}  // namespace kolv
