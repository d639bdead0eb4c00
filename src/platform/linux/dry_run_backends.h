#pragma once
// The host's backends of a run under --dry-run, which draws no screen and
// reads no key: its reports on standard error, so that standard output holds
// the listing alone (OpenHostListing, host_record.h).

#include "platform/backends.h"

namespace kolv {

// Standard error, where a fatal report (a refused command line) goes.
StandardOutput& DryRunReports();

// Keys at their end from the start: every wait ends at once, every question
// is answered no, and the terminal is never read.
KeySource& DryRunKeys();

}  // namespace kolv
