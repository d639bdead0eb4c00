#include "search/directory_walk.h"

#include "base/text.h"
#include "common/program_state.h"
#include "platform/window.h"
#include "search/unsearchable.h"

namespace kolv {
namespace {

constexpr std::uint8_t FileMask = 0x06;

// A search text is built only when it fits whole: a cut one could name
// another directory.
bool Fits(const char (&dir)[PathSize], const char (&tail)[PathSize]) {
  return !IsUnsearchable(dir) && TextLength(dir) + TextLength(tail) <= PathSize;
}

void WriteCarriageReturn() { WriteText("\r"); }

bool FirstSubdirectory(const char (&pattern)[PathSize], SearchRecord& rec) {
  char terminated[PathSize + 1];
  CopyText(terminated, pattern);
  SetFindResultLocation(&rec);
  return DosFindFirstSubdirectory(terminated);
}

bool NextSubdirectory(SearchRecord& rec) {
  SetFindResultLocation(&rec);
  return DosFindNextSubdirectory();
}

}  // namespace

bool FindFirst(const char (&pattern)[PathSize], std::uint8_t mask, SearchRecord& rec) {
  char terminated[PathSize + 1];
  CopyText(terminated, pattern);
  SetFindResultLocation(&rec);
  return DosFindFirst(terminated, mask);
}

bool FindNext(SearchRecord& rec) {
  SetFindResultLocation(&rec);
  return DosFindNext();
}

void WalkDirectory(const char (&dir)[PathSize], const char (&pattern)[PathSize], FileList& list) {
  static constexpr char AllEntries[PathSize] = "*.*";
  SearchRecord rec;
  char search[PathSize];

  WriteText(dir);
  WriteCarriageReturn();
  // A directory whose pattern search would be cut is not searched at all:
  // none of its subdirectories could fit the pattern either.
  bool searchable = Fits(dir, pattern);
  bool found = false;
  if (searchable) {
    JoinText(search, dir, pattern);
    found = FindFirst(search, FileMask, rec);
  }
  if (found) AddDirectory(list, dir);
  while (found) {
    WriteText(dir);
    ClearToLineEnd();
    WriteText(rec.Name);
    WriteCarriageReturn();
    AddFile(list.LastDir->Files, rec);
    found = FindNext(rec);
  }
  WriteNewLine();

  if (!searchable || !Program().Options.IncludeSubdirs) return;

  if (!Fits(dir, AllEntries)) return;
  // Of a search with mask 16h, the walk enters the entries whose attribute
  // is exactly 10h but "." and "..": the platform gives those alone.
  JoinText(search, dir, AllEntries);
  found = FirstSubdirectory(search, rec);
  while (found) {
    char sub[PathSize];
    JoinText(sub, dir, rec.Name, '\\');
    // Not entered when either of its search texts would be cut (a sub cut
    // itself is unsearchable, so it fails these too).
    if (Fits(sub, pattern) && Fits(sub, AllEntries)) WalkDirectory(sub, pattern, list);
    found = NextSubdirectory(rec);
  }
}

}  // namespace kolv
