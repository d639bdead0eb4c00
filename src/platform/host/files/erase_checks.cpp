/*
 * Checks files on a helper thread ahead of the thread that erases them. Start hands over the whole
 * list before the helper exists, Work fills in verdicts in list order, and Await picks them up by
 * position. One mutex guards the progress counters, flags and verdicts, and one condition variable
 * wakes either side.
 */
#include "platform/host/files/erase_checks.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/host/files/quiet_thread.h"

namespace kolv {
namespace {

// How far the checks run ahead of the erases, and how long a check stands.
constexpr std::size_t Window = 256;
constexpr std::chrono::milliseconds MaxAge{50};

int OpenDirectory(const std::string& path) {
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  // O_NOFOLLOW covers the last component alone; this refuses a link anywhere in the path.
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
}

Verdict Check(int directory, const CheckJob& job) {
  if (directory < 0) return Verdict::Unknown;
  struct statx st;
  if (!StatxAt(directory, job.Name.c_str(), st)) return Verdict::Unknown;
  if (!SameIdentity(job.Recorded, st)) return Verdict::NotTheListed;
  if (S_ISDIR(st.stx_mode) || (S_ISREG(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0))
    return Verdict::Refused;
  return Verdict::Erasable;
}

}  // namespace

void EraseChecks::Start(std::vector<CheckJob> jobs) {
  started_ = true;
  jobs_ = std::move(jobs);
  verdicts_.assign(jobs_.size(), Given{Verdict::Unknown, {}});
  helper_ = QuietThread([this] { Work(); });
}

Verdict EraseChecks::Await(std::size_t position) {
  if (!helper_.Started() || position >= jobs_.size()) return Verdict::Unknown;
  std::unique_lock<std::mutex> lock(mutex_);
  wanted_ = position;
  // The helper, once a window ahead, sleeps until half of it is used: one
  // wake-up for many erases, not one for each.
  if (helperWaits_ && checked_ < wanted_ + Window / 2) changed_.notify_all();
  awaited_ = true;
  changed_.wait(lock, [&] { return checked_ > position || stopping_; });
  awaited_ = false;
  // Stopped before the helper got this far.
  if (checked_ <= position) return Verdict::Unknown;
  const Given& given = verdicts_[position];
  return std::chrono::steady_clock::now() - given.At <= MaxAge ? given.Said : Verdict::Unknown;
}

void EraseChecks::Stop() {
  if (!helper_.Started()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the helper cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  changed_.notify_all();
  helper_.Join();
}

void EraseChecks::Work() {
  int directory = -1;
  const std::string* open = nullptr;
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // With wanted_ at 0 the helper sleeps at i = 256 and goes on once wanted_ reaches 129, as
      // 256 < 129 + 128.
      if (i >= wanted_ + Window) {
        helperWaits_ = true;
        changed_.wait(lock, [&] { return stopping_ || i < wanted_ + Window / 2; });
        helperWaits_ = false;
      }
      if (stopping_) break;
    }
    const CheckJob& job = jobs_[i];
    // A failed open is remembered too: the next jobs of that directory get Unknown without another
    // try.
    if (open == nullptr || *open != job.Directory) {
      if (directory >= 0) close(directory);
      directory = OpenDirectory(job.Directory);
      open = &job.Directory;
    }
    // Made without the lock, so a slow file system does not hold up verdicts already given.
    Verdict verdict = Check(directory, job);
    std::lock_guard<std::mutex> lock(mutex_);
    verdicts_[i] = Given{verdict, std::chrono::steady_clock::now()};
    checked_ = i + 1;
    if (awaited_ && checked_ > wanted_) changed_.notify_all();
  }
  if (directory >= 0) close(directory);
}

}  // namespace kolv
