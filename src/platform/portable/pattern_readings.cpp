/*
 * Keeps each typed pattern under its eleven-byte key, and for a search gathers those with the same
 * key to settle how host names are read. ReadingOf sees only patterns added before it;
 * ReadingsAgree then judges one entry by the reading it returned.
 */
#include "platform/portable/pattern_readings.h"

#include <cstring>

namespace kolv {
namespace {

// The pattern as the search gets it: a name without '.' has the extension '*'.
std::string AsSearched(std::string_view pattern) {
  std::string text(pattern);
  if (text.find('.') == std::string::npos) text += ".*";
  return text;
}

void KeyOf(std::string_view pattern, ElevenBytes key) {
  ToElevenBytes(pattern.data(), pattern.size(), key);
}

}  // namespace

void PatternReadings::Add(std::string_view pattern, bool caseExact) {
  Typed typed{{}, caseExact, AsSearched(pattern)};
  KeyOf(typed.Text, typed.Key);
  typed_.push_back(std::move(typed));
}

SearchReading PatternReadings::ReadingOf(std::string_view searched) const {
  const std::string text = AsSearched(searched);
  // README is searched as README.*, so Wildcard is true, yet the part before the cut has none and
  // Named is true too.
  const std::string_view name(text.data(), text.size() - (text.ends_with(".*") ? 2 : 0));
  SearchReading reading{text.find_first_of("*?") != std::string::npos,
                        name.find_first_of("*?") == std::string_view::npos, false, {}};
  ElevenBytes key;
  KeyOf(text, key);
  for (const Typed& typed : typed_) {
    if (std::memcmp(typed.Key, key, sizeof key) != 0) continue;
    if (!typed.CaseExact) {
      reading.CaseExact = false;
      // Replaces exact patterns already gathered, so the order of the Add calls does not matter.
      reading.Longs = {text};
      return reading;
    }
    reading.CaseExact = true;
    reading.Longs.push_back(typed.Text);
  }
  if (!reading.CaseExact) reading.Longs = {text};
  return reading;
}

bool ReadingsAgree(const SearchReading& reading, std::string_view hostName, bool tailNamed,
                   bool namedExactly) {
  if (reading.Named && namedExactly) return true;
  if (!reading.Wildcard) return !tailNamed;
  if (!hostName.empty() && hostName[0] == '.') return false;
  // The DOS match is enough here; tail names and case-exact readings must still match a long
  // pattern.
  if (!tailNamed && !reading.CaseExact) return true;
  for (const std::string& pattern : reading.Longs)
    if (LongNameMatches(pattern, hostName, reading.CaseExact)) return true;
  return false;
}

}  // namespace kolv
