#pragma once
// What a search is to list beside the DOS reading of its pattern. The
// program's modules hand the backends DOS text alone, upper-cased; the
// host's entry tells them how its user meant each wildcard pattern: a Linux
// user's word is matched case-exactly. A tail name stands for a long name
// nobody typed, so an entry that has one is listed by a wildcard pattern only
// where its host name matches the pattern read as a long name too, and by a
// pattern without wildcards only where a word named that very entry.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_match.h"

namespace kolv {

// The build that measures what the check costs leaves it out.
#ifdef KOLV_ONE_READING
inline constexpr bool BothReadings = false;
#else
inline constexpr bool BothReadings = true;
#endif

// How one search reads host names.
struct SearchReading {
  bool Wildcard;
  // No wildcard but a closing ".*", which the search adds to a name typed
  // without an extension: an entry a word named is matched by its DOS name.
  bool Named;
  bool CaseExact;                  // the pattern came from Linux words alone
  std::vector<std::string> Longs;  // the pattern as a long name: any of them matches
};

// The wildcard patterns of the command line, as typed.
class PatternReadings {
 public:
  // A pattern (the last component of a word); `caseExact` for a Linux
  // user's word. A pattern without '.' is searched with the extension '*'.
  void Add(std::string_view pattern, bool caseExact);
  // The reading of a search of `searched` (its last component). Where DOS
  // text gave the same pattern as a Linux word, the system's reading, the
  // wider one, holds for both.
  SearchReading ReadingOf(std::string_view searched) const;

 private:
  struct Typed {
    ElevenBytes Key;
    bool CaseExact;
    std::string Text;
  };
  std::vector<Typed> typed_;
};

// Of an entry whose DOS name the search's pattern matched: true when it is
// listed. `tailNamed` when its DOS name is a tail name of `hostName`,
// `namedExactly` when a word named the entry itself (looked at only where
// the reading is Named). No wildcard matches a host name that begins with '.'.
bool ReadingsAgree(const SearchReading& reading, std::string_view hostName, bool tailNamed,
                   bool namedExactly);

}  // namespace kolv
