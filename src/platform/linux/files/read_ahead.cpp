#include "platform/linux/files/read_ahead.h"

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
#include <thread>
#include <utility>

#include "platform/dos.h"
#include "platform/linux/files/dos_time.h"
#include "platform/linux/files/identity.h"
#include "platform/linux/files/listing.h"
#include "platform/linux/files/short_name_index.h"
#include "platform/linux/quiet_thread.h"

namespace kolv {
namespace {

constexpr std::size_t Window = ReadAheadWindow;

// Tables the walk is done with that wait for a thread to free them, at most.
constexpr std::size_t MostDropped = 32;

// Without a word the pool starts with at most this many. Warm, on 15 cores,
// medians of interleaved rounds against the 4 of before: a 200,000-file tree
// 80 against 108 ms (10 threads 77), 1,100,000 entries 417 against 542, /usr
// with 18,807 matches 117 to 122 against 116 to 118 (past 10 the threads
// there contend with the walk: 14 took 140). More come only when the walk is
// seen waiting.
constexpr int StartThreads = 8;

using AheadSeam = void (*)(AheadStep);
AheadSeam& TheSeam() {
  static constinit AheadSeam seam = nullptr;
  return seam;
}

void AtSeam(AheadStep step) {
  if (TheSeam() != nullptr) TheSeam()(step);
}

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
constexpr std::uint32_t MaxDosLength = PathSize - 3;

// The directory of the job as a table, or none when it cannot be opened
// without following a link, or is a mount point (never walked into).
AheadTable ReadDirectory(const AheadJob& job, DosTimes& times) {
  AheadTable read{};
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  OwnedDescriptor descriptor(
      static_cast<int>(syscall(SYS_openat2, AT_FDCWD, job.Path.c_str(), &how, sizeof how)));
  if (!descriptor.IsOpen()) return read;
  HostTable parent{};
  parent.Dev = job.ParentDev;
  parent.MountId = job.ParentMountId;
  parent.HasMountId = job.ParentHasMountId;
  if (!StatxAt(descriptor.Get(), "", read.Directory) || IsMountPoint(&parent, read.Directory)) return read;
  try {
    read.Table = BuildTable(nullptr, job.Entry, std::move(descriptor), read.Directory, times);
    LookAtEntries(read.Table.get(), read.Table->Descriptor.Get(), job, times);
  } catch (const std::bad_alloc&) {
    // Left to the walk, which reports it when memory is short there too.
    read.Table.reset();
  }
  if (read.Table != nullptr) read.Table->Descriptor.Reset();
  return read;
}

}  // namespace

void SetReadAheadSeam(void (*seam)(AheadStep)) { TheSeam() = seam; }

std::vector<AheadJob> JobsBelow(const HostTable* table, const std::string& path,
                                std::uint32_t dosLength, const std::vector<std::uint32_t>& order,
                                const ElevenBytes& pattern, std::uint8_t mask) {
  std::vector<AheadJob> jobs;
  for (std::uint32_t position = 0; position < table->Entries.size(); ++position) {
    std::uint32_t index = EntryAt(table, position);
    const HostEntry& entry = table->Entries[index];
    if (entry.Gone || !entry.Named || !MayBePlainSubdirectory(table, entry)) continue;
    if (entry.Stated && entry.Attr != AttrDirectory) continue;
    char name[NameSize];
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

PoolSize PoolSizeFor(int cores, int fixed) {
  int most = std::clamp(cores - 1, 0, MostReadAheadThreads);
  if (fixed >= 0) {
    int threads = std::min(fixed, MostReadAheadThreads);
    return PoolSize{threads, threads};
  }
  return PoolSize{std::min(StartThreads, most), most};
}

int UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return CPU_COUNT(&cores);
}

ReadAhead::ReadAhead(PoolSize size) : size_(size), threads_(size.Start) {}

ReadAhead::~ReadAhead() { Stop(); }

// More threads; as many as could be started.
void ReadAhead::StartThreads(int count) {
  for (int i = 0; i < count; ++i) {
    QuietThread worker([this] { Work(); });
    if (!worker.Started()) break;
    workers_.push_back(std::move(worker));
  }
  threads_ = static_cast<int>(workers_.size());
}

void ReadAhead::Schedule(std::vector<AheadJob> jobs) {
  if (!Enabled() || jobs.empty()) return;
  std::vector<QueueItem> items;
  items.reserve(jobs.size());
  for (AheadJob& job : jobs) {
    auto slot = std::make_shared<Slot>();
    slots_[{job.Parent, job.Entry}] = slot;
    items.push_back(QueueItem{std::move(job), std::move(slot)});
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Queue(items);
  }
  if (workers_.empty()) {
    StartThreads(threads_);
    // None to be had: every directory is read by the walk itself.
    if (workers_.empty()) {
      Stop();
      return;
    }
  }
  // One thread woken for each directory: no more than can take one.
  for (std::size_t i = 0; i < items.size() && i < workers_.size(); ++i) workReady_.notify_one();
}

void ReadAhead::Waited(std::chrono::nanoseconds waited, bool everyThreadBusy) {
  bool longWait = size_.EveryWaitLong || waited > GrowAfterWait;
  if (!everyThreadBusy || !longWait || threads_ >= size_.Most || stopped_) return;
  if (workers_.empty())
    ++threads_;  // not started yet: it starts with one more
  else
    StartThreads(1);
}

void ReadAhead::WaitUntilRead() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A thread takes a job and counts itself busy under the lock, and
      // queues what lies below a directory before it counts itself idle.
      if (workers_.empty() || stopped_ || (busy_.load() == 0 && !MayRead())) return;
    }
    // Threads asleep while the window was full wake only once it is half
    // empty: woken here, they go on where it has room again.
    workReady_.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool ReadAhead::Take(std::uint64_t parent, std::uint32_t entry, AheadTable& taken) {
  if (workers_.empty()) return false;
  auto found = slots_.find({parent, entry});
  if (found == slots_.end()) return false;
  SlotPointer slot = std::move(found->second);
  slots_.erase(found);
  AtSeam(AheadStep::Taking);
  std::uint32_t state = slot->State.load(std::memory_order_acquire);
  if (state == Queued) {
    // Not begun: the caller reads it, and no thread will. Taken from the
    // threads before they are woken, which could begin it first.
    const bool cancelled =
        slot->State.compare_exchange_strong(state, Cancelled, std::memory_order_acq_rel);
    Overtaken();
    if (cancelled) return false;
  }
  if (state == Running) {
    bool everyThreadBusy = busy_.load(std::memory_order_relaxed) >= threads_;
    AtSeam(AheadStep::Waiting);
    auto from = std::chrono::steady_clock::now();
    do {
      slot->State.wait(Running, std::memory_order_acquire);
      state = slot->State.load(std::memory_order_acquire);
    } while (state == Running);
    Waited(std::chrono::steady_clock::now() - from, everyThreadBusy);
  }
  taken = std::move(slot->Read);
  for (auto& below : slot->Below) slots_[{taken.Table->Serial, below.first}] = std::move(below.second);
  slot->Below.clear();
  Collected();
  return taken.Table != nullptr;
}

// The walk came to a directory no thread has begun. With the window full,
// what it holds lies far ahead: the later siblings at every level above a
// large subtree, read while nothing nearer was known, which the walk takes
// only once it is through. The threads then sleep while the walk reads the
// subtree itself, so they may hold a second window's worth, of what lies
// nearer, until the window is half empty again.
void ReadAhead::Overtaken() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (overtaken_ || held_.load(std::memory_order_acquire) < Window) return;
    overtaken_ = true;
  }
  // Every sleeper may read now, woken once: each wake-up is a system call
  // the walk makes, and it overtakes the threads at every directory they
  // have not begun.
  workReady_.notify_all();
}

// A thread may begin the first job queued while the window has room: one
// window, or two once the walk overtook the threads. Called with the lock
// held.
bool ReadAhead::MayRead() const {
  return !queue_.empty() && held_.load(std::memory_order_acquire) < (overtaken_ ? 2 * Window : Window);
}

// One table fewer held: the threads sleep while the window is full and wake
// together once it is half empty, one wake-up for many directories.
void ReadAhead::Collected() {
  if (held_.fetch_sub(1, std::memory_order_acq_rel) == Window / 2 + 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    overtaken_ = false;
    workReady_.notify_all();
  }
}

void ReadAhead::Forget(std::uint64_t parent) {
  auto first = slots_.lower_bound({parent, 0});
  auto last = first;
  while (last != slots_.end() && last->first.first == parent) Cancel((last++)->second);
  slots_.erase(first, last);
}

// A job nobody takes: not run, or its table dropped with what was read below it.
void ReadAhead::Cancel(const SlotPointer& slot) {
  std::uint32_t state = Queued;
  if (slot->State.compare_exchange_strong(state, Cancelled, std::memory_order_acq_rel)) return;
  // The thread that runs it drops what it reads.
  if (state == Running && slot->State.compare_exchange_strong(state, Abandoned, std::memory_order_acq_rel))
    return;
  if (state == Done) Discard(*slot);
}

void ReadAhead::Discard(Slot& slot) {
  for (auto& below : slot.Below) Cancel(below.second);
  slot.Below.clear();
  slot.Read.Table.reset();
  Collected();
}

// Each where the walk will want it: the queue is in the walk's order, so
// the threads read what it enters next first. Called with the lock held.
void ReadAhead::Queue(std::vector<QueueItem>& items) {
  for (QueueItem& item : items) {
    auto at = std::lower_bound(queue_.begin(), queue_.end(), item, [](const QueueItem& a, const QueueItem& b) {
      return a.Job.Order < b.Job.Order;
    });
    queue_.insert(at, std::move(item));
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
  for (auto& [key, slot] : slots_) Cancel(slot);
  slots_.clear();
  FreeDropped();
}

void ReadAhead::Free(TableHandle table) {
  if (workers_.empty()) return;  // the handle frees it here
  // Threads that sleep (the window full, nothing queued) free nothing: past
  // a few tables the walk frees them itself, so they never pile up.
  if (droppedCount_.fetch_add(1, std::memory_order_relaxed) >= MostDropped) FreeDropped();
  HostTable* given = table.release();
  given->IdleNext = dropped_.load(std::memory_order_relaxed);
  while (!dropped_.compare_exchange_weak(given->IdleNext, given, std::memory_order_release,
                                         std::memory_order_relaxed)) {
  }
}

void ReadAhead::FreeDropped() {
  HostTable* table = dropped_.exchange(nullptr, std::memory_order_acquire);
  if (table == nullptr) return;
  droppedCount_.store(0, std::memory_order_relaxed);
  while (table != nullptr) {
    HostTable* next = table->IdleNext;
    TableHandle{table};
    table = next;
  }
}

// The table read for the job, to be taken; what the walk enters below it is
// read before its later siblings.
void ReadAhead::Finish(const AheadJob& job, const SlotPointer& slot, AheadTable read) {
  std::vector<QueueItem> below;
  if (read.Table != nullptr) {
    read.Table->Serial = (serials_.fetch_add(1, std::memory_order_relaxed) + 1) | (std::uint64_t{1} << 63);
    read.Table->AheadScheduled = true;
    try {
      std::vector<AheadJob> jobs =
          JobsBelow(read.Table.get(), job.Path, job.DosLength, job.Order, job.Pattern, job.Mask);
      for (AheadJob& next : jobs) {
        auto nextSlot = std::make_shared<Slot>();
        slot->Below.emplace_back(next.Entry, nextSlot);
        below.push_back(QueueItem{std::move(next), std::move(nextSlot)});
      }
    } catch (const std::bad_alloc&) {
      // Nothing below it read ahead: the walk reads those directories itself.
      slot->Below.clear();
      below.clear();
    }
    read.Table->AheadPending = !below.empty();
  }
  slot->Read = std::move(read);
  std::uint32_t state = Running;
  if (!slot->State.compare_exchange_strong(state, Done, std::memory_order_acq_rel)) {
    // Abandoned while read: no one else has seen the table.
    slot->Below.clear();
    slot->Read.Table.reset();
    Collected();
    return;
  }
  slot->State.notify_one();
  if (below.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    Queue(below);
  }
  for (std::size_t i = 1; i < below.size() && i < static_cast<std::size_t>(size_.Most); ++i) workReady_.notify_one();
}

void ReadAhead::Work() {
  DosTimes times;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] { return stopped_ || MayRead(); });
    if (stopped_) return;
    QueueItem item = std::move(queue_.front());
    queue_.pop_front();
    // Busy before the job is seen running: a walk that finds it running
    // counts this thread among the busy ones.
    busy_.fetch_add(1, std::memory_order_relaxed);
    std::uint32_t state = Queued;
    if (!item.Slot->State.compare_exchange_strong(state, Running, std::memory_order_acq_rel)) {
      busy_.fetch_sub(1, std::memory_order_relaxed);
      continue;
    }
    held_.fetch_add(1, std::memory_order_acq_rel);
    lock.unlock();
    AtSeam(AheadStep::Begun);
    Finish(item.Job, item.Slot, ReadDirectory(item.Job, times));
    busy_.fetch_sub(1, std::memory_order_relaxed);
    item = QueueItem{};
    FreeDropped();
    lock.lock();
  }
}

}  // namespace kolv
