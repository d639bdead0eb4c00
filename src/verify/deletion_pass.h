#pragma once
// The deletion pass: every file of the list, each line shown before its file
// is erased.

#include "platform/dos.h"
#include "search/file_list.h"

namespace kolv {

void DeleteFiles(FileList list);

// A directory's Path followed by a file's Name: never cut, since the array
// holds a whole path and a whole 8.3 name.
void JoinFullName(const char (&path)[PathSize], const char (&name)[NameSize],
                  char (&fullName)[FullNameSize]);

}  // namespace kolv
