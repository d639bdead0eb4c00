#pragma once
// Individual verification: each file asked for in turn, deleted at once on Y.

#include "search/file_list.h"

namespace kolv {

void VerifyIndividually(FileList list);

}  // namespace kolv
