#pragma once
// Reading ahead of a walk: worker threads list the directories the walk will
// enter next, name their entries and look at the ones the walk will look at,
// each into a table of its own that no one else sees, while the main thread
// goes on. The main thread takes a table over when the walk comes to its
// directory and checks it is still the directory listed there; what was not
// read ahead (not yet begun, failed, a mount point) it reads itself: a
// thread would take longer to come to it than the walk takes to read it.
// The threads
// never touch a table of the main thread, and the main thread collects a
// table through the job's own slot, without the threads' lock.

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_match.h"
#include "platform/linux/files/host_table.h"
#include "platform/linux/quiet_thread.h"
#include "platform/read_ahead_threads.h"

namespace kolv {

// A directory to read ahead: entry `Entry` of the table numbered `Parent`.
struct AheadJob {
  std::uint64_t Parent;
  std::uint32_t Entry;
  std::string Path;             // its host path, opened following no link
  dev_t ParentDev;              // the parent's own, to tell a mount point
  std::uint64_t ParentMountId;
  bool ParentHasMountId;
  std::uint32_t DosLength;      // of its DOS path, "C:\" and a backslash after each name
  std::vector<std::uint32_t> Order;  // entry numbers from the drive's root: the walk
                                     // enters directories in the order of these
  ElevenBytes Pattern;          // the files the walk looks at, with
  std::uint8_t Mask;            // this mask; none when Mask is NoFiles
};

// The jobs for the subdirectories of `table` (the directory of `path`, its
// DOS path `dosLength` long) that a walk may enter, in table order: attribute
// 10h alone as far as is known, and a DOS path that leaves room for a pattern.
std::vector<AheadJob> JobsBelow(const HostTable* table, const std::string& path,
                                std::uint32_t dosLength, const std::vector<std::uint32_t>& order,
                                const ElevenBytes& pattern, std::uint8_t mask);

constexpr std::uint8_t NoFiles = 0xFF;

// What was read: the table (its descriptor closed; its subdirectories read
// ahead in turn, under its Serial) and the statx of the directory it was
// read from. Its block is its own (table_block.h): whichever thread ends up
// with it may give it back.
struct AheadTable {
  TableHandle Table;
  struct statx Directory;
};

// Tables read and being read that the walk has not taken yet: how far ahead
// the threads go (twice as far once the walk overtook them).
constexpr std::size_t ReadAheadWindow = 128;

// A main thread that waited longer than this for a directory being read,
// every thread busy, gets one more thread: a sign the threads fall behind.
constexpr std::chrono::microseconds GrowAfterWait{500};

// How many threads read ahead: `Start` at first, one more after each long
// wait up to `Most`; never fewer. With EveryWaitLong every wait counts as
// long, however short: tests make a pool grow that way.
struct PoolSize {
  int Start;
  int Most;
  bool EveryWaitLong = false;
};

// The pool for `cores` usable cores: min(8, cores - 1) growing up to
// min(cores - 1, 16); with `fixed` 0 or more, that many for good.
PoolSize PoolSizeFor(int cores, int fixed);

// The cores of the process's affinity mask.
int UsableCores();

// For tests: a step of reading ahead where a test may hold it; nullptr for
// none. `Begun`: a reading thread has begun a directory; `Taking`: the walk
// is about to see whether a directory it enters was read; `Waiting`: the
// walk is about to wait for a directory being read.
enum class AheadStep { Begun, Taking, Waiting };
void SetReadAheadSeam(void (*seam)(AheadStep));

class ReadAhead {
 public:
  // With a Start of 0 nothing is read ahead.
  explicit ReadAhead(PoolSize size);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  bool Enabled() const { return size_.Start > 0 && !stopped_; }

  // Directories to read, in the walk's order among those queued.
  void Schedule(std::vector<AheadJob> jobs);

  // The table of the entry when it was read ahead: it is the caller's then.
  // One being read is waited for; one still queued is left to the caller.
  bool Take(std::uint64_t parent, std::uint32_t entry, AheadTable& taken);

  // Nothing more of the table numbered `parent` is wanted.
  void Forget(std::uint64_t parent);

  // For good: the threads end, everything read and queued is dropped.
  void Stop();

  // A table the walk is done with, freed by a reading thread between two
  // directories, so that the walk, which the threads wait on, does not spend
  // its time freeing what they made; at once when no thread reads.
  void Free(TableHandle table);

  // The threads the pool has now (or will start with); none once stopped.
  int Threads() const { return stopped_ ? 0 : threads_; }
  // A wait of the main thread for a directory being read; it grows the pool
  // when long and every thread was busy. Tests call it to make a pool grow.
  void Waited(std::chrono::nanoseconds waited, bool everyThreadBusy);
  // Returns once the threads have read every directory queued that they may
  // read before the walk takes some: tests change the tree after that.
  void WaitUntilRead();

 private:
  // A job's state, moved on by compare-and-swap: the main thread and the
  // worker that runs it meet here and nowhere else.
  enum : std::uint32_t { Queued, Running, Done, Cancelled, Abandoned };
  struct Slot;
  using SlotPointer = std::shared_ptr<Slot>;
  struct Slot {
    std::atomic<std::uint32_t> State{Queued};
    AheadTable Read{};  // written before Done, read after it
    std::vector<std::pair<std::uint32_t, SlotPointer>> Below;  // jobs of Read.Table's entries
  };
  struct QueueItem {
    AheadJob Job;
    SlotPointer Slot;
  };

  void Work();
  void FreeDropped();
  void StartThreads(int count);
  void Finish(const AheadJob& job, const SlotPointer& slot, AheadTable read);
  void Discard(Slot& slot);
  void Cancel(const SlotPointer& slot);
  void Collected();
  void Queue(std::vector<QueueItem>& jobs);
  void Overtaken();
  bool MayRead() const;

  PoolSize size_;
  int threads_ = 0;
  bool stopped_ = false;
  std::atomic<int> busy_{0};          // threads reading a directory
  std::atomic<std::size_t> held_{0};  // tables read or being read, not yet collected
  std::atomic<std::uint64_t> serials_{0};  // of tables read here, apart from the store's
  // The main thread's own: the slot of every job it may take, by parent and entry.
  std::map<std::pair<std::uint64_t, std::uint32_t>, SlotPointer> slots_;
  // Tables given to Free, linked through IdleNext, taken all at once.
  std::atomic<HostTable*> dropped_{nullptr};
  std::atomic<std::size_t> droppedCount_{0};  // about how many: a bound, not a tally
  std::mutex mutex_;  // the queue, the threads' sleep and overtaken_
  bool overtaken_ = false;  // the walk came to a directory not begun with the window full
  std::condition_variable workReady_;
  std::deque<QueueItem> queue_;
  std::vector<QuietThread> workers_;
};

}  // namespace kolv
