#include "base/text.h"

namespace kolv {

std::size_t TextLength(const char* text, std::size_t size) {
  std::size_t n = 0;
  while (n < size && text[n] != '\0') ++n;
  return n;
}

void CopyText(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize) {
  if (dstSize == 0) return;
  dst[0] = '\0';
  AppendText(dst, dstSize, src, srcSize);
}

void AppendText(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize) {
  std::size_t at = TextLength(dst, dstSize);
  std::size_t from = 0;
  while (at < dstSize && from < srcSize && src[from] != '\0') dst[at++] = src[from++];
  if (at < dstSize) dst[at] = '\0';
}

void AppendChar(char* dst, std::size_t dstSize, char c) {
  AppendText(dst, dstSize, &c, 1);
}

char UpperCaseChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void UpperCaseText(char* text, std::size_t size) {
  for (std::size_t i = 0; i < size && text[i] != '\0'; ++i) text[i] = UpperCaseChar(text[i]);
}

bool TextEquals(const char* a, std::size_t aSize, const char* b, std::size_t bSize) {
  std::size_t n = TextLength(a, aSize);
  if (n != TextLength(b, bSize)) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace kolv
