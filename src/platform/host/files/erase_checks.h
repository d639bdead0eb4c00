#pragma once
// The checks before each erase of a deletion pass, made ahead of the erases
// on a helper thread: whether each listed file is still the one listed and
// may be erased. The erases themselves stay on the main thread, one at a
// time in list order. A verdict ahead can only keep a file (not the listed
// one, or refused); the check that lets an unlink go is made again by the
// erase, back to back with the unlink on its own descriptor.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/files/identity.h"
#include "platform/host/files/quiet_thread.h"

namespace kolv {

enum class Verdict : unsigned char {
  Unknown,      // not checked: the erase checks for itself
  Erasable,     // the entry listed, and neither a directory nor read-only: the
                // erase checks again before it unlinks
  NotTheListed, // another entry under its name now, or none
  Refused,      // a directory or a read-only file
};

// One listed file: its directory's host path, its name, what was recorded.
struct CheckJob {
  std::string Directory;
  std::string Name;
  RecordedIdentity Recorded;
};

class EraseChecks {
 public:
  EraseChecks() = default;
  ~EraseChecks() { Stop(); }
  EraseChecks(const EraseChecks&) = delete;
  EraseChecks& operator=(const EraseChecks&) = delete;

  bool Started() const { return started_; }

  // The helper begins checking the files, in order.
  void Start(std::vector<CheckJob> jobs);

  // The verdict on the file at `position`, waited for; the helper keeps a
  // window ahead of the last position asked for. A verdict older than a
  // moment (the pass waited for an answer, say) is Unknown: the erase checks
  // again, so a check never stands for long before its unlink.
  Verdict Await(std::size_t position);

  // For good: the helper ends, every later verdict is Unknown.
  void Stop();

 private:
  void Work();

  bool started_ = false;
  std::vector<CheckJob> jobs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  struct Given {
    Verdict Said;
    std::chrono::steady_clock::time_point At;
  };
  std::vector<Given> verdicts_;
  std::size_t checked_ = 0;  // verdicts given, from the first on
  std::size_t wanted_ = 0;   // the last position asked for
  bool stopping_ = false;
  bool awaited_ = false;      // the main thread waits for a verdict
  bool helperWaits_ = false;  // the helper waits for the erases to catch up
  QuietThread helper_;
};

}  // namespace kolv
