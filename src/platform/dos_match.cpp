#include "platform/dos_match.h"

#include <cstring>

#include "base/text.h"
#include "platform/dos.h"

namespace kolv {
namespace {

// Fills one field (name or extension) from `text`, '*' standing for '?' to the
// field's end.
void FillField(const char* text, std::size_t length, char* field, std::size_t width) {
  std::memset(field, ' ', width);
  for (std::size_t i = 0, at = 0; i < length && at < width; ++i) {
    if (text[i] == '*') {
      while (at < width) field[at++] = '?';
      return;
    }
    field[at++] = UpperCaseChar(text[i]);
  }
}

}  // namespace

void ToElevenBytes(const char* name, std::size_t size, ElevenBytes out) {
  std::size_t length = TextLength(name, size);
  std::memset(out, ' ', 11);
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) {
    std::memcpy(out, name, length);
    return;
  }
  const char* dot = static_cast<const char*>(std::memchr(name, '.', length));
  std::size_t base = dot ? static_cast<std::size_t>(dot - name) : length;
  FillField(name, base, out, 8);
  if (dot) FillField(dot + 1, length - base - 1, out + 8, 3);
}

bool ElevenBytesMatch(const ElevenBytes pattern, const ElevenBytes name) {
  for (int i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

bool AttributeSelected(std::uint8_t attr, std::uint8_t mask) {
  if (attr & AttrVolume) return (mask & AttrVolume) != 0;
  const std::uint8_t excluding = AttrHidden | AttrSystem | AttrDirectory;
  return (attr & excluding & ~mask) == 0;
}

DosPath SplitDosPath(const char* path) {
  DosPath result{0, false, {}, {}};
  const char* at = path;
  if (at[0] != '\0' && at[1] == ':') {
    result.Drive = UpperCaseChar(at[0]);
    at += 2;
  }
  result.Absolute = (*at == '\\');
  // Called for every file a pass erases or names: one allocation for the
  // directories of a usual depth, each component copied whole.
  result.Directories.reserve(8);
  for (;;) {
    const char* end = at;
    while (*end != '\0' && *end != '\\') ++end;
    std::string component(at, end);
    for (char& c : component) c = UpperCaseChar(c);
    if (*end == '\0') {
      result.Last = std::move(component);
      return result;
    }
    if (!component.empty()) result.Directories.push_back(std::move(component));
    at = end + 1;
  }
}

bool HasWildcard(const std::string& component) {
  return component.find_first_of("*?") != std::string::npos;
}

}  // namespace kolv
