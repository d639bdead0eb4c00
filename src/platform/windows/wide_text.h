#pragma once
// UTF-16 texts of the Win32 calls and the byte texts of the DOS services.

#include <string>
#include <string_view>

namespace kolv {

std::string Utf8FromWide(std::wstring_view text);

// Bytes as the console's OEM code page has them (a DOS command tail).
std::string OemFromWide(std::wstring_view text);

// A DOS name's bytes (ASCII, or the OEM code page) as UTF-16.
std::wstring WideFromOem(std::string_view text);

// UTF-8 (a host path as the program's arguments carry it) as UTF-16.
std::wstring WideFromUtf8(std::string_view text);

// The same name to the file system: compared without regard to case.
bool SameHostName(std::wstring_view a, std::wstring_view b);

}  // namespace kolv
