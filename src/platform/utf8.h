#pragma once
// Reading UTF-8 a character at a time, strictly: no overlong forms, no
// surrogates, nothing past U+10FFFF, no sequence cut at the end of the text.

#include <cstddef>
#include <string_view>

namespace kolv {

// The length of the valid UTF-8 character at `at` (its code point in
// `point`), or 0 when the byte there begins none. `at` is inside `text`.
std::size_t Utf8Character(std::string_view text, std::size_t at, char32_t& point);

}  // namespace kolv
