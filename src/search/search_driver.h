#pragma once
// The search step: every filespec on the command line, in order,
// resolved and walked under its own title.

#include "platform/dos.h"
#include "search/file_list.h"

namespace kolv {

void SearchAll(FileList& list);

void SearchSpec(const char (&shown)[PathSize], const char (&dir)[PathSize],
                const char (&pattern)[PathSize], FileList& list);

}  // namespace kolv
