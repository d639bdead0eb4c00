/*
 * Checks terminal output by cutting it into units from the front: an escape sequence from a short
 * accepted list, or one printable UTF-8 character. The two helpers return a unit's length, with 0
 * as refusal, and TerminalBytesProblem steps by that length or reports where it stopped.
 * EndsCutShort looks only at the tail and belongs before that check on partial output, since a cut
 * unit would be refused.
 */
#include "support/terminal_bytes.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace kolv {
namespace {

// Length of the escape sequence at `at` when it is one the renderer sends, else 0.
std::size_t RendererSequence(const std::string& bytes, std::size_t at) {
  static const char* const fixed[] = {
      "\x1b[0m",     "\x1b[?25l",   "\x1b[?25h",   "\x1b[2J",     "\x1b[?9l",
      "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1003l", "\x1b[?1004l", "\x1b[?1005l",
      "\x1b[?1006l", "\x1b[?1015l", "\x1b[?2004l", "\x1b[?2004h", "\x1b[?1049h", "\x1b[?1049l",
      "\x1b[0;1m"};  // bold, for a screen sent without colour
  for (const char* sequence : fixed) {
    std::size_t length = std::strlen(sequence);
    // Near the end compare sees only the bytes left, so a cut sequence does not match.
    if (bytes.compare(at, length, sequence) == 0) return length;
  }
  if (bytes.compare(at, 2, "\x1b[") != 0) return 0;
  // CSI n;n H (a move) or CSI 0;n;n m (colours).
  std::size_t i = at + 2;
  int numbers = 0;
  for (;;) {
    std::size_t digits = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && digits < 3) ++i, ++digits;
    // Each number needs one to three digits: an empty one, as in ESC[H, is refused here, and a
    // fourth digit fails as a final byte below. ESC[12;40H passes with length 8.
    if (digits == 0) return 0;
    ++numbers;
    if (i < bytes.size() && bytes[i] == ';') {
      ++i;
      continue;
    }
    break;
  }
  if (i >= bytes.size()) return 0;
  if (bytes[i] == 'H' && numbers == 2) return i + 1 - at;
  // Colours must start with exactly "0;", a reset, so that no earlier attribute carries over.
  if (bytes[i] == 'm' && numbers == 3 && bytes[at + 2] == '0' && bytes[at + 3] == ';')
    return i + 1 - at;
  return 0;
}

// Length of the well-formed UTF-8 character at `at` that is no control
// (C0, DEL or C1), else 0.
std::size_t PrintableCharacter(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char first = byte(at);
  if (first >= 0x20 && first < 0x7F) return 1;
  std::size_t length = 0;
  char32_t point = 0;
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    point = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    point = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    point = first & 0x07;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 94 8C goes 2, 94h, 250Ch, which is ┌.
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  // C1 controls are well-formed in UTF-8, yet some terminals obey them: C2 9B is U+009B, a CSI
  // without ESC.
  const bool c1 = point >= 0x80 && point <= 0x9F;
  if (overlong || surrogate || c1 || point > 0x10FFFF) return 0;
  return length;
}

}  // namespace

bool EndsCutShort(const std::string& bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // A UTF-8 character whose lead byte announces more than came.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const unsigned char b = byte(bytes.size() - back);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length > back) return true;
    break;
  }
  // An ESC, or a CSI without its final byte.
  const std::size_t escape = bytes.rfind('\x1b');
  if (escape == std::string::npos) return false;
  if (escape + 1 == bytes.size()) return true;
  if (bytes[escape + 1] != '[') return false;
  // Starts after the '[', which itself lies in the range of final bytes and would end the search
  // at once.
  for (std::size_t i = escape + 2; i < bytes.size(); ++i)
    if (byte(i) >= 0x40 && byte(i) <= 0x7E) return false;
  return true;
}

std::string TerminalBytesProblem(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t length = bytes[at] == '\x1b' ? RendererSequence(bytes, at) : PrintableCharacter(bytes, at);
    if (length == 0) {
      std::string near;
      // Shows up to 12 bytes in hex from the refused one: "A" and a line feed give "byte 1: 0A ".
      for (std::size_t i = at; i < bytes.size() && i < at + 12; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(bytes[i]));
        near += hex;
      }
      return "byte " + std::to_string(at) + ": " + near;
    }
    at += length;
  }
  return "";
}

}  // namespace kolv
