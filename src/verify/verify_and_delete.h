#pragma once
// Chooses how the deletion is confirmed and runs it.

#include "search/file_list.h"

namespace kolv {

void VerifyAndDelete(FileList list);

}  // namespace kolv
