#pragma once
// Reading ahead of a walk: worker threads list the directories the walk will
// enter next, name their entries and look at the ones the walk will look at,
// each into a table of its own that no one else sees, while the main thread
// goes on. The main thread takes a table over when the walk comes to its
// directory and checks it is still the directory listed there; what was not
// read ahead (not yet, failed, a mount point) it reads itself. The threads
// never touch a table of the main thread.

#include <sys/stat.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos_match.h"
#include "platform/host/files/host_table.h"
#include "platform/host/files/quiet_thread.h"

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
// read from.
struct AheadTable {
  HostTable* Table;
  struct statx Directory;
};

// The thread count from the cores the process may run on: one fewer than
// those, at most 8; none on one core.
int ReadAheadThreadsForCores();

class ReadAhead {
 public:
  // With no threads nothing is read ahead.
  explicit ReadAhead(int threads);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  bool Enabled() const { return threads_ > 0 && !stopped_; }

  // Directories to read, in the walk's order among those queued.
  void Schedule(std::vector<AheadJob> jobs);

  // The table of the entry when it was read ahead: it is the caller's then.
  // One being read is waited for; one still queued is taken off the queue.
  bool Take(std::uint64_t parent, std::uint32_t entry, AheadTable& taken);

  // Nothing more of the table numbered `parent` is wanted.
  void Forget(std::uint64_t parent);

  // For good: the threads end, everything read and queued is dropped.
  void Stop();

 private:
  struct Done {
    std::uint64_t Parent;
    std::uint32_t Entry;
    AheadTable Read;  // Read.Table nullptr: not to be had
  };
  struct Running {
    std::uint64_t Parent;
    std::uint32_t Entry;
    bool Forgotten;
  };

  void Work();
  void Start();
  void Discard(const Done& done, std::vector<std::uint64_t>& forgotten);
  void ForgetLocked(std::uint64_t parent);
  void WakeToRefill();
  void Queue(std::vector<AheadJob>& jobs);
  void Keep(const AheadJob& job, AheadTable read);

  int threads_;
  bool stopped_ = false;
  bool awaited_ = false;  // the main thread waits for a directory being read
  std::uint64_t serials_ = 0;  // of tables read here, apart from the store's
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable doneReady_;
  std::deque<AheadJob> queue_;
  std::vector<Running> running_;
  std::vector<Done> done_;
  std::vector<QuietThread> workers_;
};

}  // namespace kolv
