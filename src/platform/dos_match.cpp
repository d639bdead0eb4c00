/*
 * Brings DOS names, patterns and paths into comparable forms and compares them. Names and patterns
 * both pass through ToElevenBytes before ElevenBytesMatch sets them side by side, while
 * LongNameMatches works on host names directly with a backtracking glob. SplitDosPath cuts a path
 * into upper-cased components. No state is kept between calls.
 */
#include "platform/dos_match.h"

#include <cstring>

#include "base/text.h"
#include "platform/dos.h"
#include "platform/utf8.h"

namespace kolv {
namespace {

// Fills one field (name or extension) from `text`, '*' standing for '?' to the
// field's end.
void FillField(const char* text, std::size_t length, char* field, std::size_t width) {
  // Blanks go in first, so a text shorter than the field is already padded when the loop ends.
  std::memset(field, ' ', width);
  for (std::size_t i = 0, at = 0; i < length && at < width; ++i) {
    if (text[i] == '*') {
      while (at < width) field[at++] = '?';
      return;
    }
    field[at++] = UpperCaseChar(text[i]);
  }
}

bool SameCharacter(char a, char b, bool caseExact) {
  return caseExact ? a == b : UpperCaseChar(a) == UpperCaseChar(b);
}

// The length of the character at `at`: a whole UTF-8 character, else one byte.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  char32_t point = 0;
  // A length of zero must become 1, or the glob loop would stop advancing.
  const std::size_t length = Utf8Character(text, at, point);
  return length == 0 ? 1 : length;
}

// '*' any run, '?' one character, anything else itself.
bool GlobMatches(std::string_view pattern, std::string_view text, bool caseExact) {
  // On a mismatch the last '*' takes one more character and matching resumes behind it. "*AB" on
  // "AAB": 'B' fails against the second 'A', so resumeAt moves to 1 and "AB" then fits.
  std::size_t p = 0, t = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = ++p;
      resumeAt = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t += CharacterLength(text, t);
    } else if (p < pattern.size() && SameCharacter(pattern[p], text[t], caseExact)) {
      ++p;
      ++t;
    } else if (starAt != std::string_view::npos) {
      p = starAt;
      resumeAt += CharacterLength(text, resumeAt);
      t = resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

void ToElevenBytes(const char* name, std::size_t size, ElevenBytes out) {
  std::size_t length = TextLength(name, size);
  std::memset(out, ' ', 11);
  // Split at its first dot, "." would come out as eleven blanks.
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) {
    std::memcpy(out, name, length);
    return;
  }
  const char* dot = static_cast<const char*>(std::memchr(name, '.', length));
  // Only the first dot splits: "A.TAR.GZ" gives the extension field "TAR".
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
  // What is left are the excluding bits the mask did not ask for: attribute 12h under mask 10h
  // leaves 02h, so the entry is rejected.
  return (attr & excluding & ~mask) == 0;
}

DosPath SplitDosPath(const char* path) {
  DosPath result{0, false, {}, {}};
  // Called for every file a pass erases or names: one allocation for the
  // directories of a usual depth.
  result.Directories.reserve(8);
  SplitDosPath(path, result);
  return result;
}

void SplitDosPath(const char* path, DosPath& into) {
  const char* at = path;
  into.Drive = 0;
  // Testing the first character keeps at[1] inside the text when the path is empty.
  if (at[0] != '\0' && at[1] == ':') {
    into.Drive = UpperCaseChar(at[0]);
    at += 2;
  }
  into.Absolute = (*at == '\\');
  std::size_t count = 0;
  std::size_t rest = std::strlen(at);
  for (;;) {
    const char* end = static_cast<const char*>(std::memchr(at, '\\', rest));
    const char* stop = end != nullptr ? end : at + rest;
    // Empty pieces between backslashes are skipped, but the final piece is stored even when empty,
    // so "C:\WORK\" gives an empty Last.
    if (end == nullptr || stop != at) {
      std::string& component = end == nullptr                    ? into.Last
                               : count < into.Directories.size() ? into.Directories[count]
                                                                 : into.Directories.emplace_back();
      component.assign(at, stop);
      for (char& c : component) c = UpperCaseChar(c);
      if (end != nullptr) ++count;
    }
    if (end == nullptr) {
      // Drops directories left over from a longer path split into the same object before.
      into.Directories.resize(count);
      return;
    }
    rest -= static_cast<std::size_t>(end + 1 - at);
    at = end + 1;
  }
}

bool HasWildcard(const std::string& component) {
  return component.find_first_of("*?") != std::string::npos;
}

bool IsTailName(std::string_view hostName, std::string_view shortName) {
  if (hostName.size() != shortName.size()) return true;
  // Only the host name is upper-cased here, so shortName must already be in upper case.
  for (std::size_t i = 0; i < hostName.size(); ++i)
    if (UpperCaseChar(hostName[i]) != shortName[i]) return true;
  return false;
}

bool LongNameMatches(std::string_view pattern, std::string_view hostName, bool caseExact) {
  const std::size_t first = hostName.find_first_not_of('.');
  const std::string_view host =
      first == std::string_view::npos ? std::string_view() : hostName.substr(first);
  const std::size_t hostDot = host.rfind('.');
  const std::string_view base = host.substr(0, hostDot);
  const std::string_view extension =
      hostDot == std::string_view::npos ? std::string_view() : host.substr(hostDot + 1);
  // The pattern splits at its first dot, the host name at its last. Without a dot the wanted
  // extension is empty, so "*" matches "README" but not "A.TXT", while "*.*" matches both.
  const std::size_t dot = pattern.find('.');
  const std::string_view name = pattern.substr(0, dot);
  const std::string_view wanted =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  if (!GlobMatches(name, base, caseExact)) return false;
  return wanted == "*" || GlobMatches(wanted, extension, caseExact);
}

}  // namespace kolv
