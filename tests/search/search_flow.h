#pragma once
// The program's main flow up to the end of the search, for tests that look at
// the file list and the screen the search leaves.

#include "search/file_list.h"

namespace kolv {

// On a platform already started: the switch list from the command tail, the
// screen, the options, then every search into `list`.
void RunSearchStep(FileList& list);

}  // namespace kolv
