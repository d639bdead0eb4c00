#pragma once
// Ending the process, and the fatal report of every platform service.
//
// On the host, EndProcess flushes the screen, restores the terminal, writes
// the closing lines there (platform/closing_lines.h) and exits.
// In tests it unwinds to RunUnwinding with the exit code, so a whole run can
// happen in-process; nothing with an effect runs while unwinding.

#include <cstddef>
#include <functional>

namespace kolv {

// Writes to standard output as it stands (no window service involved).
void WriteStandardOutput(const char* text, std::size_t length);

[[noreturn]] void EndProcess(int exitCode);

// The report is written into the current window at the cursor, like console
// output, with no line end; the screen is shown, its cursor left below the
// current window, the terminal restored and the report written again in the
// closing lines; standard output gets it too, ending in a line end, unless
// the screen is drawn there. The process ends with exit code 1.
// `report` is NUL-terminated.
[[noreturn]] void FatalError(const char* report);
// The same, the screen showing `shown` (the report as its row holds it)
// where the closing lines and standard output have the report whole.
[[noreturn]] void FatalError(const char* report, const char* shown);

// Runs `body` and gives the exit code it ended with, -1 when it returned
// instead. Only for the unwinding termination of tests.
int RunUnwinding(const std::function<void()>& body);

}  // namespace kolv
