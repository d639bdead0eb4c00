#pragma once
// Directory-search rules shared by every file-service backend: the 11-byte
// form of names and patterns, the find-first attribute rule, and the split of
// a DOS path into drive, directories and last component.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolv {

// Name 8 and extension 3, blank-padded. "." and ".." keep their dots in the
// name field.
using ElevenBytes = char[11];

// A name or pattern in 11-byte form, upper-cased: the text before the first
// dot fills the name field, the text after it the extension field, each cut at
// its width; '*' fills the rest of its field with '?'; a trailing dot (or none)
// leaves the extension blank. "." and ".." stay as they are in the name field.
void ToElevenBytes(const char* text, std::size_t size, ElevenBytes out);

// '?' matches any character, blank padding included.
bool ElevenBytesMatch(const ElevenBytes pattern, const ElevenBytes name);

// The find-first attribute rule: each hidden, system or directory bit set in
// `attr` must be set in `mask`; read-only and archive never exclude; a volume
// label only for a mask that asks for volume labels.
bool AttributeSelected(std::uint8_t attr, std::uint8_t mask);

// A DOS path taken apart: "D:\WORK\*.BAK" gives drive 'D', absolute,
// directories {"WORK"} and last "*.BAK". Letters are upper-cased; empty
// components (doubled backslashes) are dropped. Drive is 0 when none is given.
struct DosPath {
  char Drive;
  bool Absolute;
  std::vector<std::string> Directories;
  std::string Last;
};

DosPath SplitDosPath(const char* path);

// The same into `into`, whose texts keep their room: a search splits a path
// for every directory it enters.
void SplitDosPath(const char* path, DosPath& into);

// True when the text holds '*' or '?'.
bool HasWildcard(const std::string& component);

// True when `shortName` is a tail name of `hostName`: the host name
// upper-cased is not its 8.3 name.
bool IsTailName(std::string_view hostName, std::string_view shortName);

// A host name against a pattern of DOS's shape (at most one '.') read as a
// long name: the host name without its leading dots, split at its last '.'
// into a base and an extension (none without a dot, or after a closing one),
// the pattern's name part and extension compared with them: '*' any run of
// characters, '?' exactly one, an extension '*' any extension or none.
// Without regard to case unless `caseExact`.
bool LongNameMatches(std::string_view pattern, std::string_view hostName, bool caseExact);

}  // namespace kolv
