/*
 * Turns a byte string into shell-quoted pieces by walking it once and switching between two kinds
 * of run. PrintableLength decides at each position which kind applies and how far to step, and
 * AppendEscape spells out the bytes it turns down. Together the pieces cover each input byte once,
 * in order.
 */
#include "platform/shell_quote.h"

#include <cstddef>
#include <cstdint>

namespace kolv {
namespace {

// The length of the printable character at `at`, or 0 when the byte there
// is to be escaped.
std::size_t PrintableLength(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F && lead != '\'' ? 1 : 0;
  std::size_t length;
  std::uint32_t code;
  // C0h and C1h could only start overlong two-byte forms, and leads above F4h would pass U+10FFFF,
  // so they fall through to 0 with the stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3h A9h gives 3, then 3 * 64 + 29h = E9h.
    code = code << 6 | (next & 0x3F);
  }
  // Overlong forms, surrogates, beyond U+10FFFF and the C1 controls.
  static constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  // Least is indexed by the sequence's length: E0h 80h 80h decodes to 0, below 800h, and is
  // refused.
  if (code < Least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
      code < 0xA0)
    return 0;
  return length;
}

void AppendEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    case '\'': out += "\\'"; return;
    default: break;
  }
  // Two, three and three bits make the three octal digits: 1Bh gives \033, FFh gives \377.
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string ShellQuoted(std::string_view bytes) {
  if (bytes.empty()) return "''";
  std::string out;
  out.reserve(bytes.size() + 2);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t length = PrintableLength(bytes, at);
    if (length > 0) {
      out += '\'';
      do {
        out.append(bytes, at, length);
        at += length;
      } while (at < bytes.size() && (length = PrintableLength(bytes, at)) > 0);
      out += '\'';
    } else {
      out += "$'";
      do {
        AppendEscape(out, static_cast<unsigned char>(bytes[at]));
        // Only one byte is stepped over, even after a multi-byte lead, so a character that starts
        // right behind a broken sequence is still recognised.
        ++at;
      } while (at < bytes.size() && PrintableLength(bytes, at) == 0);
      out += '\'';
    }
  }
  return out;
}

}  // namespace kolv
