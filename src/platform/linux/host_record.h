#pragma once
// The record on a POSIX host: standard error, unless that is the terminal the
// screen is drawn on (where the screen says it all) or is not open; and the
// host path behind an entry of the short-name tables.

#include <cstdint>
#include <string>

#include "platform/backends.h"

namespace kolv {

struct HostTable;

// Standard error as the record, or nullptr for no record. Call it once the
// display is open.
RecordOutput* OpenHostRecord();

// Standard output as the record, whatever it is: a run's listing that is its
// whole answer (--dry-run). A write to it that fails says why
// (SayWriteError) and ends the process with exit code 1.
RecordOutput* OpenHostListing();

// For a signal that ends the process: the line of a file whose erase is
// under way written, where the file is gone (or `gone` says so: a file
// taken into the trash may keep another link). Uses only calls a signal
// handler may make; may wait for standard error to take it.
void FinishRecordOnSignal(bool gone = false);

// For a signal that ends the process: true when the record is in the middle
// of a write, whose outcome only its return tells; the record then ends the
// process by that signal (end_signal.h) as soon as the write is back.
bool RecordDefersSignal(int signal);

// The host path of entry `entry` of `table`: the drive's root path and the
// host name of each directory below it.
std::string HostPathOf(const HostTable* table, std::uint32_t entry);

}  // namespace kolv
