#include "search/directory_walk.h"

#include "base/text.h"
#include "common/program_state.h"
#include "common/shown_path.h"
#include "platform/outcome.h"
#include "platform/record.h"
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

// Never silently: a directory left out is counted for the screen and the
// closing lines, and named in the record as it is left out.
void LeaveOut(const char* name, std::size_t size) {
  NoteNotSearched();
  RecordNotSearched(name, size);
}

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
  const bool subdirectories = Program().Options.IncludeSubdirs;
  SearchRecord rec;
  char search[PathSize];
  char shown[ShownPathSize];
  ShowPath(dir, PathSize, SearchPathLongest, SearchPathKept, shown);

  WriteText(shown);
  WriteCarriageReturn();
  // A directory whose search texts would be cut is not searched at all: none
  // of its subdirectories could fit them either. Only a start directory gets
  // here so; a subdirectory is entered only when both fit.
  bool searchable = Fits(dir, pattern) && (!subdirectories || Fits(dir, AllEntries));
  if (!searchable) LeaveOut(dir, PathSize);
  bool found = false;
  if (searchable) {
    JoinText(search, dir, pattern);
    found = FindFirst(search, FileMask, rec);
  }
  if (found) AddDirectory(list, dir);
  while (found) {
    WriteText(shown);
    ClearToLineEnd();
    WriteText(rec.Name);
    WriteCarriageReturn();
    AddFile(list.LastDir->Files, rec);
    found = FindNext(rec);
  }
  WriteNewLine();

  if (!searchable || !subdirectories) return;

  // Of a search with mask 16h, the walk enters the entries whose attribute
  // is exactly 10h but "." and "..": the platform gives those alone.
  JoinText(search, dir, AllEntries);
  found = FirstSubdirectory(search, rec);
  while (found) {
    char sub[PathSize];
    JoinText(sub, dir, rec.Name, '\\');
    // Not entered when either of its search texts would be cut (a sub cut
    // itself is unsearchable, so it fails these too).
    if (Fits(sub, pattern) && Fits(sub, AllEntries)) {
      WalkDirectory(sub, pattern, list);
    } else {
      char whole[PathSize + NameSize];
      JoinText(whole, dir, rec.Name);
      LeaveOut(whole, sizeof whole);
    }
    found = NextSubdirectory(rec);
  }
}

}  // namespace kolv
