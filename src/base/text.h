#pragma once
// Fixed-size texts: a character array whose text ends at its first NUL, or
// fills the array when there is none. Every write cuts at the destination's
// size and puts a NUL only where there is room. These are the only routines
// that copy or append texts; every module uses them.

#include <cstddef>
#include <cstdint>

namespace kolv {

// Characters before the NUL, or size when there is none.
std::size_t TextLength(const char* text, std::size_t size);

// dst := src, cut at dstSize.
void CopyText(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize);

// dst := dst + src, cut at dstSize.
void AppendText(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize);

// dst := dst + c, when there is room.
void AppendChar(char* dst, std::size_t dstSize, char c);

// a to z become A to Z; every other byte is unchanged. Inline: it runs on
// every character of every name compared.
inline char UpperCaseChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True for A to Z and a to z.
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// UpperCaseChar on every character of the text.
void UpperCaseText(char* text, std::size_t size);

// True when both texts hold the same characters.
bool TextEquals(const char* a, std::size_t aSize, const char* b, std::size_t bSize);

// Array forms: the sizes come from the arrays themselves.
template <std::size_t N>
std::size_t TextLength(const char (&text)[N]) {
  return TextLength(text, N);
}

template <std::size_t D, std::size_t S>
void CopyText(char (&dst)[D], const char (&src)[S]) {
  CopyText(dst, D, src, S);
}

template <std::size_t D, std::size_t S>
void AppendText(char (&dst)[D], const char (&src)[S]) {
  AppendText(dst, D, src, S);
}

template <std::size_t D>
void AppendChar(char (&dst)[D], char c) {
  AppendChar(dst, D, c);
}

template <std::size_t N>
void UpperCaseText(char (&text)[N]) {
  UpperCaseText(text, N);
}

template <std::size_t A, std::size_t B>
bool TextEquals(const char (&a)[A], const char (&b)[B]) {
  return TextEquals(a, A, b, B);
}

namespace detail {
template <std::size_t D, std::size_t S>
void AppendPiece(char (&dst)[D], const char (&piece)[S]) {
  AppendText(dst, D, piece, S);
}
template <std::size_t D>
void AppendPiece(char (&dst)[D], char piece) {
  AppendChar(dst, D, piece);
}
}  // namespace detail

// dst := the pieces (texts or single characters) one after another, cut at D.
template <std::size_t D, typename... Pieces>
void JoinText(char (&dst)[D], const Pieces&... pieces) {
  dst[0] = '\0';
  (detail::AppendPiece(dst, pieces), ...);
}

}  // namespace kolv
