#include "platform/host/files/read_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/dos.h"
#include "platform/host/files/dos_time.h"
#include "platform/host/files/identity.h"
#include "platform/host/files/listing.h"
#include "platform/host/files/quiet_thread.h"
#include "platform/host/files/short_name_index.h"

namespace kolv {
namespace {

// Tables read and being read that the walk has not taken yet: how far ahead
// the threads go.
constexpr std::size_t Window = 128;

constexpr int MaxThreads = 8;
// Without a word the pool has at most this many: on a 200,000-file tree four
// threads beat eight (0.70 against 0.85 of find's time), the others contending
// in the kernel for the same directories.
constexpr int DefaultMaxThreads = 4;

// The entries the walk will look at: its subdirectories, and the files its
// pattern selects.
bool WillBeLookedAt(const HostTable* table, const HostEntry& entry, const AheadJob& job) {
  if (MayBePlainSubdirectory(table, entry)) return true;
  return job.Mask != NoFiles && ElevenBytesMatch(job.Pattern, entry.Eleven) &&
         MayBeSelected(table, entry, job.Mask);
}

void LookAtEntries(HostTable* table, int descriptor, const AheadJob& job, DosTimes& times) {
  for (std::uint32_t i = 0; i < table->Entries.size(); ++i) {
    HostEntry& entry = table->Entries[i];
    if (entry.Stated || entry.Gone || !entry.Named || !WillBeLookedAt(table, entry, job)) continue;
    struct statx st;
    if (!StatxAt(descriptor, HostNameOf(table, entry), st)) {
      if (errno == ENOENT) entry.Gone = true;
      continue;
    }
    if (IsSpecialType(IFTODT(st.stx_mode)))
      entry.Gone = true;
    else
      TakeStat(table, i, st, times);
  }
}

// The longest DOS path of a directory a walk enters: room for its "*.*".
constexpr std::uint32_t MaxDosLength = 61;

// The directory of the job as a table, or none when it cannot be opened
// without following a link, or is a mount point (never walked into).
AheadTable ReadDirectory(const AheadJob& job, DosTimes& times) {
  AheadTable read{};
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  auto descriptor = static_cast<int>(syscall(SYS_openat2, AT_FDCWD, job.Path.c_str(), &how, sizeof how));
  if (descriptor < 0) return read;
  HostTable parent{};
  parent.Dev = job.ParentDev;
  parent.MountId = job.ParentMountId;
  parent.HasMountId = job.ParentHasMountId;
  if (!StatxAt(descriptor, "", read.Directory) || IsMountPoint(&parent, read.Directory)) {
    close(descriptor);
    return read;
  }
  try {
    read.Table = BuildTable(nullptr, job.Entry, descriptor, read.Directory, times);
    LookAtEntries(read.Table, descriptor, job, times);
  } catch (const std::bad_alloc&) {
    // Left to the walk, which reports it when memory is short there too.
    delete read.Table;
    read.Table = nullptr;
  }
  close(descriptor);
  if (read.Table != nullptr) read.Table->Descriptor = -1;
  return read;
}

}  // namespace

std::vector<AheadJob> JobsBelow(const HostTable* table, const std::string& path,
                                std::uint32_t dosLength, const std::vector<std::uint32_t>& order,
                                const ElevenBytes& pattern, std::uint8_t mask) {
  std::vector<AheadJob> jobs;
  for (std::uint32_t position = 0; position < table->Entries.size(); ++position) {
    std::uint32_t index = EntryAt(table, position);
    const HostEntry& entry = table->Entries[index];
    if (entry.Gone || !entry.Named || !MayBePlainSubdirectory(table, entry)) continue;
    if (entry.Stated && entry.Attr != AttrDirectory) continue;
    char name[13];
    ShortNameOf(entry, name);
    auto length = dosLength + static_cast<std::uint32_t>(std::strlen(name)) + 1;
    if (length > MaxDosLength) continue;
    AheadJob job{table->Serial, index, path + '/' + HostNameOf(table, entry), table->Dev,
                 table->MountId, table->HasMountId, length, order, {}, mask};
    job.Order.push_back(index);
    std::memcpy(job.Pattern, pattern, sizeof job.Pattern);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

int ReadAheadThreadsForCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 0;
  return std::min(DefaultMaxThreads, CPU_COUNT(&cores) - 1);
}

ReadAhead::ReadAhead(int threads) : threads_(std::clamp(threads, 0, MaxThreads)) {}

ReadAhead::~ReadAhead() { Stop(); }

void ReadAhead::Start() {
  if (!workers_.empty()) return;
  for (int i = 0; i < threads_; ++i) {
    QuietThread worker([this] { Work(); });
    if (worker.Started()) workers_.push_back(std::move(worker));
  }
  // None to be had: every directory is read by the walk itself.
  if (workers_.empty()) {
    stopped_ = true;
    queue_.clear();
  }
}

void ReadAhead::Schedule(std::vector<AheadJob> jobs) {
  if (!Enabled() || jobs.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Queue(jobs);
  }
  Start();
  // One thread woken for each directory: no more than can take one.
  for (std::size_t i = 0; i < jobs.size() && i < static_cast<std::size_t>(threads_); ++i) workReady_.notify_one();
}

bool ReadAhead::Take(std::uint64_t parent, std::uint32_t entry, AheadTable& taken) {
  if (workers_.empty()) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  auto isRunning = [&] {
    return std::any_of(running_.begin(), running_.end(), [&](const Running& job) {
      return job.Parent == parent && job.Entry == entry;
    });
  };
  awaited_ = true;
  doneReady_.wait(lock, [&] { return !isRunning(); });
  awaited_ = false;
  for (auto done = done_.begin(); done != done_.end(); ++done) {
    if (done->Parent != parent || done->Entry != entry) continue;
    taken = done->Read;
    done_.erase(done);
    WakeToRefill();
    return taken.Table != nullptr;
  }
  auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const AheadJob& job) {
    return job.Parent == parent && job.Entry == entry;
  });
  if (queued != queue_.end()) queue_.erase(queued);
  return false;
}

void ReadAhead::Forget(std::uint64_t parent) {
  if (workers_.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  ForgetLocked(parent);
  WakeToRefill();
}

// The threads sleep while the window is full and wake together once it is
// half empty: one wake-up for many directories, not one for each.
void ReadAhead::WakeToRefill() {
  if (!queue_.empty() && done_.size() + running_.size() <= Window / 2) workReady_.notify_all();
}

// A table read here that nobody takes: what was read below it goes too.
void ReadAhead::Discard(const Done& done, std::vector<std::uint64_t>& forgotten) {
  if (done.Read.Table == nullptr) return;
  if (done.Read.Table->AheadPending) forgotten.push_back(done.Read.Table->Serial);
  delete done.Read.Table;
}

void ReadAhead::ForgetLocked(std::uint64_t first) {
  std::vector<std::uint64_t> forgotten{first};
  while (!forgotten.empty()) {
    std::uint64_t parent = forgotten.back();
    forgotten.pop_back();
    std::erase_if(queue_, [parent](const AheadJob& job) { return job.Parent == parent; });
    for (Running& job : running_)
      if (job.Parent == parent) job.Forgotten = true;
    std::erase_if(done_, [&](const Done& done) {
      if (done.Parent != parent) return false;
      Discard(done, forgotten);
      return true;
    });
  }
}

// Each where the walk will want it: the queue is in the walk's order, so
// the threads read what it enters next first.
void ReadAhead::Queue(std::vector<AheadJob>& jobs) {
  for (AheadJob& job : jobs) {
    auto at = std::lower_bound(queue_.begin(), queue_.end(), job,
                               [](const AheadJob& a, const AheadJob& b) { return a.Order < b.Order; });
    queue_.insert(at, std::move(job));
  }
}

void ReadAhead::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    queue_.clear();
  }
  workReady_.notify_all();
  for (QuietThread& worker : workers_) worker.Join();
  workers_.clear();
  std::vector<std::uint64_t> forgotten;
  for (const Done& done : done_) Discard(done, forgotten);
  done_.clear();
}

// The table read for the job, to be taken; what the walk enters below it is
// read before its later siblings. Called with the lock held.
void ReadAhead::Keep(const AheadJob& job, AheadTable read) {
  try {
    if (read.Table != nullptr) {
      read.Table->Serial = ++serials_ | (std::uint64_t{1} << 63);
      read.Table->AheadScheduled = true;
      read.Table->AheadPending = true;
      std::vector<AheadJob> below =
          JobsBelow(read.Table, job.Path, job.DosLength, job.Order, job.Pattern, job.Mask);
      Queue(below);
      for (std::size_t i = 1; i < below.size() && i < static_cast<std::size_t>(threads_); ++i)
        workReady_.notify_one();
    }
    done_.push_back(Done{job.Parent, job.Entry, read});
  } catch (const std::bad_alloc&) {
    // Not kept: the walk reads the directory itself, and nothing below it
    // is read ahead under a number no table will have.
    if (read.Table != nullptr) {
      std::uint64_t serial = read.Table->Serial;
      std::erase_if(queue_, [serial](const AheadJob& queued) { return queued.Parent == serial; });
      delete read.Table;
    }
  }
}

void ReadAhead::Work() {
  DosTimes times;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] {
      return stopped_ || (!queue_.empty() && done_.size() + running_.size() < Window);
    });
    if (stopped_) return;
    AheadJob job = std::move(queue_.front());
    queue_.pop_front();
    running_.push_back(Running{job.Parent, job.Entry, false});
    lock.unlock();
    AheadTable read = ReadDirectory(job, times);
    lock.lock();
    auto mine = std::find_if(running_.begin(), running_.end(), [&](const Running& running) {
      return running.Parent == job.Parent && running.Entry == job.Entry;
    });
    if (mine->Forgotten || stopped_)
      delete read.Table;
    else
      Keep(job, read);
    running_.erase(mine);
    if (awaited_) doneReady_.notify_one();
  }
}

}  // namespace kolv
