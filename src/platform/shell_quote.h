#pragma once
// Host paths written so that a POSIX shell reads them back as the same bytes,
// and a terminal shows them without taking any byte for a control.

#include <string>
#include <string_view>

namespace kolv {

// The bytes as pieces, one after the other: each run of printable characters
// (20h-7Eh but the single quote, and well-formed UTF-8 from U+00A0 on) in
// single quotes; each run of other bytes (control bytes, the single quote,
// C1 controls, bytes of no well-formed UTF-8 character) as one $'...' piece
// with \a \b \t \n \v \f \r \' and three-digit octal for the rest. Empty: ''.
//   a b       'a b'
//   it's      'it'$'\'''s'
//   a<LF>b    'a'$'\n''b'
//   na<FF>ve  'na'$'\377''ve'
std::string ShellQuoted(std::string_view bytes);

// The bytes as they are where every one is printable (the single quote and
// the blank too): a plain word needs no quotes between parentheses; else
// ShellQuoted, so that nothing reaches a terminal as a control.
std::string QuotedWhereNeeded(std::string_view bytes);

}  // namespace kolv
