#include "platform/backends.h"

#include <cstring>

namespace kolv {
namespace {

bool IsPlainSubdirectory(const SearchRecord& rec) {
  return rec.Attr == AttrDirectory && std::strcmp(rec.Name, ".") != 0 &&
         std::strcmp(rec.Name, "..") != 0;
}

// The first entry from the one in `rec` on (given `code`) that is a plain
// subdirectory.
int SkipToSubdirectory(FileServices& files, int code, SearchRecord& rec) {
  while (code == DosOk && !IsPlainSubdirectory(rec)) code = files.FindNext(rec);
  return code;
}

}  // namespace

// By the general search: what any backend gives.
int FileServices::FindFirstSubdirectory(const char* pattern, SearchRecord& rec) {
  int code = FindFirst(pattern, AttrHidden | AttrSystem | AttrDirectory, rec);
  code = SkipToSubdirectory(*this, code, rec);
  return code == DosNoMoreFiles ? DosFileNotFound : code;
}

int FileServices::FindNextSubdirectory(SearchRecord& rec) {
  return SkipToSubdirectory(*this, FindNext(rec), rec);
}

}  // namespace kolv
