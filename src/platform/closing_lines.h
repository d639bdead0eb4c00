#pragma once
// The lines that stay on the user's terminal once the run has ended, below
// the shell's own: what the run came to, for the scrollback.
//
//   Erase : access denied (C:\TMP\WORK\X.BAK)
//   kolv: deleted 2 files
//   kolv: not searched, path too long: 3 directories
//   kolv: not searched, access denied: 1 directory
//   kolv: cannot remove '/tmp/work/x.bak': Permission denied
//
// With --trash, "trashed" stands for "deleted", and a line says how to
// restore what went to the trash.

#include <string>

#include "platform/outcome.h"

namespace kolv {

// For a run that ended with `outcome` and, when it ended with a fatal error
// or a refusal of its command line, that report (NUL-terminated; nullptr for
// none). Each line ends in '\n'; empty when the run has nothing to say (the
// usage screen).
std::string ClosingLines(const RunOutcome& outcome, const char* report);

}  // namespace kolv
