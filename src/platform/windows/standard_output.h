#pragma once
// Standard output on Windows: the bytes as they stand, to the console, a
// pipe or a file.

#include "platform/backends.h"

namespace kolv {

StandardOutput& WindowsStandardOutput();

}  // namespace kolv
