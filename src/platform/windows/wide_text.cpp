/*
 * Converts between UTF-16 and a byte code page with two shared helpers, and compares host names. A
 * conversion that fails gives an empty string, the same as empty input.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace kolv {
namespace {

std::string Narrow(UINT codePage, std::wstring_view text) {
  // The Win32 call treats a length of zero as an error.
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The first call only measures. As the length is passed, no terminator is counted: a lone U+00E9
  // measures 2 in UTF-8.
  int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    WideCharToMultiByte(codePage, 0, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Widen(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(codePage, 0, text.data(), length, out.data(), size);
  return out;
}

}  // namespace

std::string Utf8FromWide(std::wstring_view text) { return Narrow(CP_UTF8, text); }

std::string OemFromWide(std::wstring_view text) { return Narrow(CP_OEMCP, text); }

std::wstring WideFromOem(std::string_view text) { return Widen(CP_OEMCP, text); }

std::wstring WideFromUtf8(std::string_view text) { return Widen(CP_UTF8, text); }

bool SameHostName(std::wstring_view a, std::wstring_view b) {
  // An ordinal comparison does not depend on the user's locale.
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace kolv
