#pragma once
// 8.3 names for the entries of a host directory. Each name is given once and
// keeps its meaning for the whole run: later entries get names that no entry
// of the directory has had, so a name never comes to stand for another file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos.h"

namespace kolv {

// A short name: name, '.', extension; at most 12 characters, NUL-terminated.
// Empty when none could be given.
struct ShortName {
  char Text[NameSize];
};

// The names given in one directory so far, as the table holding them keeps
// them. Names of entries that have gone stay in it, so nobody takes them again.
struct GivenNames {
  virtual bool Has(std::string_view name) const = 0;
  // Records `name` for entry `entry`; false when the name was given already.
  virtual bool Give(std::string_view name, std::uint32_t entry) = 0;

 protected:
  ~GivenNames() = default;
};

// Every short name given in one directory, with the number of its entry.
using ShortNameMap = std::unordered_map<std::string, std::uint32_t>;

// Gives each of the `count` host names (new entries of the directory, sorted
// by their bytes, numbered from `firstEntry` on) its short name into `out`,
// and records it in `given`:
// - a legal 8.3 name keeps its upper-case form, unless an earlier entry has
//   it or it is a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
//   CLOCK$);
// - every other name gets BASE~N.EXT, N the smallest number giving a name
//   that neither an entry (earlier or later) keeps as its own form nor an
//   earlier entry was given.
void AssignShortNames(const std::string_view* hostNames, std::size_t count,
                      std::uint32_t firstEntry, GivenNames& given, ShortName* out);

// The same over a map of the names given, the names appended to `out`.
void AssignShortNames(const std::vector<std::string>& hostNames, std::uint32_t firstEntry,
                      ShortNameMap& given, std::vector<ShortName>& out);

}  // namespace kolv
