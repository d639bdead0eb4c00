#pragma once
// The main module: the main flow, run once.

namespace kolv {

// The program's start-up after the platform's (the switch list), the main
// flow, and the end of the process with exit code 0. Never returns.
[[noreturn]] void RunKolv();

}  // namespace kolv
