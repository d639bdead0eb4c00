#pragma once
// The tables of one run and their lifetime: a drive's root and every table a
// name from it is still in use in are kept for the run; the others are
// dropped once a few newer ones are unused. Directory descriptors are kept
// only while searches run in a table (and for the last table read and the
// last erase), so they stay well under the process's limit.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/files/dos_time.h"
#include "platform/linux/files/host_error.h"
#include "platform/linux/files/host_table.h"
#include "platform/linux/files/read_ahead.h"
#include "platform/linux/files/table_block.h"
#include "platform/linux/files/table_compaction.h"

namespace kolv {

// A table, or nullptr with the DOS error code of why not and, for a
// directory that could not be opened, the host's error number.
struct TableResult {
  HostTable* Table;
  int Code;
  int Error = 0;
};

struct TableCounts {
  std::size_t Tables;
  std::size_t Entries;
  std::size_t Descriptors;
  std::size_t Compacted;
};

class TableStore {
 public:
  // A pool of `readAhead` worker threads reads ahead of a walk; none with 0.
  explicit TableStore(PoolSize readAhead = {0, 0}) : ahead_(readAhead) {}
  ~TableStore();
  TableStore(const TableStore&) = delete;
  TableStore& operator=(const TableStore&) = delete;

  // The table of the host directory `rootPath` as a drive's root, kept for the run.
  TableResult ReadRoot(const std::string& rootPath);

  // The table of the directory that entry `entry` of `parent` names, read
  // when not in memory; path not found when it cannot be opened without
  // following a link, or is no longer that directory.
  TableResult Child(HostTable* parent, std::uint32_t entry);

  // Reads a table changed by us again when no search runs in it. DosOk, or
  // too many open files when its directory could not be opened for that (it
  // is then still to be read).
  int Refresh(HostTable* table);

  // The entry of a short name (gone or not), or of a present host name, or
  // NoEntry. A compacted table that lacks it is read whole again first: the
  // name may be one it let go. `code` is DosOk, or too many open files when
  // it could not be read for that.
  std::uint32_t FindShort(HostTable* table, std::string_view name, int& code);
  std::uint32_t FindHost(HostTable* table, std::string_view name, int& code);

  // Looks at the entry (statx, once): DosOk; file not found when it has gone
  // or its directory is no longer the table's; too many open files when its
  // directory could not be opened for that; access denied, with the host's
  // error number in `error`, when it could not be looked at for another
  // reason (a directory without search permission).
  int Stat(HostTable* table, std::uint32_t entry, int& error);

  // Takes `st`, the entry's look by a host path (as Stat looks), for the
  // entry's own where it is a plain file of the entry's identity: a file a
  // shell's glob named is then not looked at a second time.
  void TakeLook(HostTable* table, std::uint32_t entry, const struct statx& st);

  // A descriptor (O_PATH) of the table's directory to erase in, kept here
  // and valid until the next call: the one of the last erase when that was
  // in this table (`reused` set), else one opened afresh from the drive's
  // root without following links and kept for the next erase. File not
  // found when the directory there now is not the one the table was read from.
  Lent EraseDirectory(HostTable* table, bool& reused);
  // The kept descriptor is not used again: an erase through it failed.
  void DropEraseDirectory();

  // A walk goes on below the table: its subdirectories are read ahead, and
  // in them the files a search with `pattern` and `mask` selects are looked
  // at (the last file search's, NoFiles for none).
  void WalkBelow(HostTable* table);
  void LookingFor(const ElevenBytes& pattern, std::uint8_t mask);
  // The walk has entered every subdirectory of the table it will enter: once
  // no search runs in it, a table that stays for the run is compacted.
  void WalkedBelow(HostTable* table);

  // The table a path was last resolved to, while it is in memory: the next
  // path that shares a prefix with it starts from there.
  void Remember(HostTable* table) { remembered_ = table; }
  HostTable* Remembered() const { return remembered_; }

  // Counting searches in a table, and keeping it for the run.
  void AddSearch(HostTable* table);
  void RemoveSearch(HostTable* table);
  void Keep(HostTable* table);

  // After each file service call: closes descriptors no search needs and
  // drops the oldest tables nobody uses beyond a few.
  void EndWork();

  // Closes every descriptor kept for later; each is opened again when needed.
  // For a call that ran out of descriptors, before it is tried again.
  void ReleaseDescriptors();

  TableCounts Counts() const;

  // For tests: the read-ahead's threads, and a wait until they have read
  // what they may before the walk takes some.
  int ReadAheadThreads() const { return ahead_.Threads(); }
  void WaitForReadAhead() { ahead_.WaitUntilRead(); }

 private:
  Lent Descriptor(HostTable* table);
  HostTable* Adopt(HostTable* parent, std::uint32_t entry, TableHandle table);
  void ScheduleBelow(HostTable* table);
  Opened OpenAfresh(const HostTable* table, int flags);
  bool StillThere(const HostTable* table);
  std::uint32_t Find(HostTable* table, std::string_view name,
                     std::uint32_t (*find)(const HostTable*, std::string_view), int& code);
  void CompactWhenDone(HostTable* table);
  void Register(HostTable* table);
  void Settle(HostTable* table);
  void Unlink(HostTable* table);
  void Drop(HostTable* table);
  void CloseDescriptor(HostTable* table);
  void Unregister(HostTable* table);

  DosTimes times_;
  std::vector<TableHandle> roots_;
  std::vector<HostTable*> withDescriptor_;
  // The table read last keeps its descriptor: the searches that follow mostly
  // go on there (the subdirectory search after the file search).
  HostTable* lastRead_ = nullptr;
  HostTable* idleOldest_ = nullptr;
  HostTable* idleNewest_ = nullptr;
  std::size_t idleCount_ = 0;
  std::size_t tableCount_ = 0;
  std::size_t entryCount_ = 0;
  std::size_t compactedCount_ = 0;
  // The directory of the last erase, while it is known to be its table's;
  // the files of one directory are mostly erased one after another.
  HostTable* eraseTable_ = nullptr;
  OwnedDescriptor eraseDescriptor_;
  HostTable* remembered_ = nullptr;
  std::uint64_t serials_ = 0;
  bool walking_ = false;  // a walk is under way: what it enters is read ahead
  ElevenBytes filePattern_ = {};
  std::uint8_t fileMask_ = NoFiles;
  // The blocks of compacted tables; the destructor gives every table back
  // before it goes.
  BlockArena compactBlocks_;
  CompactionRoom compactionRoom_;
  // Last, so that its threads end before any table goes.
  ReadAhead ahead_;
};

}  // namespace kolv
