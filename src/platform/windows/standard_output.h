#pragma once
// Standard output and the record on Windows: the bytes as they stand, to
// the console, a pipe or a file.

#include "platform/backends.h"

namespace kolv {

StandardOutput& WindowsStandardOutput();

// Standard error as the record when it is a pipe or a file; nullptr when it
// is a console (the one the screen is drawn on) or not open.
RecordOutput* OpenWindowsRecord();

}  // namespace kolv
