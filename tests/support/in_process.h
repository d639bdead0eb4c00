#pragma once
// Running the platform, or the whole program, inside the test process: the
// termination unwinds back here with the exit code, standard output is kept
// in memory, the keys come from a script and the screen is the cell screen.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backends.h"

namespace kolv {

// Starts the platform for a test with a heap of `heap` bytes and the given
// command tail. Without `files`, there are no drives at all; without `record`,
// no record is kept.
void StartTestPlatform(std::size_t heap, const char* tail = "", FileServices* files = nullptr,
                       KeySource* keys = nullptr, Display* display = nullptr,
                       RecordOutput* record = nullptr, const char* refusal = nullptr);

// What the platform wrote to standard output since StartTestPlatform.
const std::string& TestOutput();
// The record of the run RunKolvInProcess is running, as it stands.
const std::string& TestRecord();

struct CapturedRun {
  int exitCode;        // -1 when the body returned without ending the process
  std::string output;  // standard output
};

// Runs a body that starts the platform itself and ends through the platform's
// termination.
CapturedRun RunUnwindingCaptured(const std::function<void()>& body);

struct KolvRun {
  std::string commandTail;
  FileServices* files = nullptr;
  std::string keys;              // the keystrokes; the input ends after them
  std::size_t heap = 1 << 22;
  const char* commandRefusal = nullptr;  // the host entry's refusal of the line
  bool dryRun = false;                   // --dry-run: the list recorded, nothing asked
};

struct KolvResult {
  int exitCode;
  std::string output;                 // standard output: the fatal report, if any
  std::vector<std::string> waits;     // the screen (DumpScreen) at each wait for a keystroke
  std::size_t unreadKeys;             // keystroke bytes the run left unread
  int beeps;
  std::vector<std::size_t> waitStarts;  // keystroke bytes read before each wait began
  std::string record;                   // the record, kept as a host keeps it off the screen
  std::vector<std::pair<int, int>> waitCursors;  // the screen's cursor (column, row) at each wait
  std::string closingLines;             // what stays on the terminal after the run
};

// The whole program, start-up to termination, in-process.
KolvResult RunKolvInProcess(const KolvRun& run);
// The same with the default heap.
KolvResult RunKolvInProcess(const std::string& commandTail, FileServices* files,
                            const std::string& keys);

}  // namespace kolv
