#pragma once
// The directory walk: every file matching one pattern in one directory and,
// with IncludeSubdirs, depth first in every directory below it; one row per
// directory in the current window.

#include "platform/dos.h"
#include "search/file_list.h"

namespace kolv {

void WalkDirectory(const char (&dir)[PathSize], const char (&pattern)[PathSize], FileList& list);

// Find first into `rec`, which stays the find-result location.
bool FindFirst(const char (&pattern)[PathSize], std::uint8_t mask, SearchRecord& rec);

// Find next of the search whose state `rec` holds.
bool FindNext(SearchRecord& rec);

}  // namespace kolv
