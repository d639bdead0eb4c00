#pragma once
// The main module: the main flow, run once.

namespace kolv {

struct PlatformSetup;

// The process after its entry has chosen the backends: the platform started
// on them, the host's own memory running out made the heap overflow (reported
// and ended like one, not an abort that leaves the terminal raw), then
// RunKolv. Never returns.
[[noreturn]] void StartAndRunKolv(const PlatformSetup& setup);

// Under --dry-run (on), before RunKolv: the search and then its list for the
// record, in place of the verification; nothing asked, nothing deleted.
void SetDryRun(bool on);

// The program's start-up after the platform's (the switch list), the main
// flow, and the end of the process with exit code 0. Never returns.
[[noreturn]] void RunKolv();

}  // namespace kolv
