#pragma once
// Code page 437 as the terminal shows it: every byte a printable glyph, so a
// cell's character never reaches the terminal as a control byte.

#include <cstddef>
#include <cstdint>

namespace kolv {

// The Unicode code point of a code page 437 byte: 00h is a blank, 01h-1Fh and
// 7Fh are their glyphs (smileys, card suits, arrows, the house).
char32_t Cp437CodePoint(std::uint8_t code);

// The longest UTF-8 form of a code page 437 glyph.
constexpr std::size_t Cp437Utf8Size = 3;

// Writes the UTF-8 form of the byte's glyph to `out` and gives its length.
std::size_t Cp437Utf8(std::uint8_t code, char (&out)[Cp437Utf8Size]);

}  // namespace kolv
