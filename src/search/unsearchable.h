#pragma once
// The directory text that means "search nothing here": one that fills its
// PathSize array, with no NUL. No search text built from it fits whole, and
// a cut name could be another directory. Path resolution leaves a DirPath so
// when its directory cannot be held whole (MarkUnsearchable); the walk's own
// subdirectory texts become so when a name does not fit; the walk searches
// none of them (IsUnsearchable).

#include <cstddef>

#include "base/text.h"
#include "platform/dos.h"

namespace kolv {

inline bool IsUnsearchable(const char (&dir)[PathSize]) { return TextLength(dir) == PathSize; }

// `dir` := the first PathSize characters of `text`, which holds at least as
// many: the row still shows as much of the directory as fits.
inline void MarkUnsearchable(char (&dir)[PathSize], const char* text, std::size_t size) {
  CopyText(dir, PathSize, text, size);
}

}  // namespace kolv
