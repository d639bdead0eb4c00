/*
 * Turns bytes into text a shell reads back as the same bytes. ShellQuoted cuts them into
 * alternating runs, '...' for what PrintableLength accepts and $'...' for what AppendEscape spells
 * out, and adjoining runs form one word. QuotedWhereNeeded uses the same test but leaves text with
 * nothing to escape bare, spaces included.
 */
#include "platform/shell_quote.h"

#include <cstddef>

#include "platform/utf8.h"

namespace kolv {
namespace {

// The length of the printable character at `at`, or 0 when the byte there
// is to be escaped.
std::size_t PrintableLength(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  // The quote counts as a byte to escape because it cannot stand inside '...'; it's becomes
  // 'it'$'\'''s'.
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F && lead != '\'' ? 1 : 0;
  char32_t point = 0;
  const std::size_t length = Utf8Character(bytes, at, point);
  // The C1 controls are escaped like the C0 ones.
  return length != 0 && point >= 0xA0 ? length : 0;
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
  out += '\\';
  // The top two bits, then three and three, as octal digits: FFh gives \377.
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
        ++at;
      } while (at < bytes.size() && PrintableLength(bytes, at) == 0);
      out += '\'';
    }
  }
  return out;
}

std::string QuotedWhereNeeded(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // PrintableLength gives 0 for a quote, so it is passed over first: it's alone comes back
    // unchanged.
    if (bytes[at] == '\'') {
      ++at;
      continue;
    }
    const std::size_t length = PrintableLength(bytes, at);
    if (length == 0) return ShellQuoted(bytes);
    at += length;
  }
  return std::string(bytes);
}

}  // namespace kolv
