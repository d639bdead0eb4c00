#include "base/text.h"

#include <cstring>

namespace kolv {

// An array of no bytes may come as a null pointer (an empty string_view's
// data), which the C library's routines must not be given even for no bytes.
std::size_t TextLength(const char* text, std::size_t size) {
  return size == 0 ? 0 : strnlen(text, size);
}

// Copied into: the destination's old text need not be measured.
void CopyText(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize) {
  if (dstSize == 0) return;
  std::size_t taken = TextLength(src, srcSize < dstSize ? srcSize : dstSize);
  if (taken != 0) std::memmove(dst, src, taken);
  if (taken < dstSize) dst[taken] = '\0';
}

void AppendText(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize) {
  std::size_t at = TextLength(dst, dstSize);
  std::size_t room = dstSize - at;
  std::size_t taken = TextLength(src, srcSize < room ? srcSize : room);
  if (taken != 0) std::memmove(dst + at, src, taken);
  at += taken;
  if (at < dstSize) dst[at] = '\0';
}

void AppendChar(char* dst, std::size_t dstSize, char c) {
  // As AppendText of one character: a NUL appends nothing.
  std::size_t at = TextLength(dst, dstSize);
  if (at == dstSize || c == '\0') return;
  dst[at++] = c;
  if (at < dstSize) dst[at] = '\0';
}

void UpperCaseText(char* text, std::size_t size) {
  std::size_t length = TextLength(text, size);
  for (std::size_t i = 0; i < length; ++i) text[i] = UpperCaseChar(text[i]);
}

bool TextEquals(const char* a, std::size_t aSize, const char* b, std::size_t bSize) {
  std::size_t n = TextLength(a, aSize);
  return n == TextLength(b, bSize) && (n == 0 || std::memcmp(a, b, n) == 0);
}

}  // namespace kolv
