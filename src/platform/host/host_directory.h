#pragma once
// Host directories as DOS sees them: one table per directory, read with one
// listing pass, holding each entry's short name and, once it has been looked
// at (one statx that does not follow a link), its attributes and identity. Tables are kept while a name
// from them may still be used and dropped some time after that. A table keeps
// its host names in one block and finds short names through an index of entry
// numbers, so an entry costs little more than its record and its name.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_match.h"

namespace kolv {

struct HostTable;

// An entry's identity beyond its device and inode: its birth time, or its
// change time where the file system keeps none, packed into one number. An
// inode freed and given at once to a new file gets a new one; a user cannot
// set either back.
using BirthStamp = std::uint64_t;

struct HostEntry {
  ino_t Ino;                 // as the listing gave it
  BirthStamp Born;           // once stated
  std::uint32_t NameAt;      // the host name in the table's Names, NUL-terminated
  std::uint32_t Size;
  std::uint16_t Time;
  std::uint16_t Date;
  ElevenBytes Eleven;        // the short name in 11-byte form, when Named
  std::uint8_t Attr;
  unsigned char ListedType;  // DT_DIR, DT_REG, DT_LNK, ...
  unsigned char Type;        // once stated: the DT_ type lstat gave
  bool Named;                // it has a short name
  bool Gone;                 // no longer the entry it was; its name stays taken
  bool Stated;               // the fields of the lstat are set
  bool Apart;                // lstat gave another device or inode than the table's and
                             // the listing's: its identity is in the table's Apart
};

// Where lstat gave an entry another identity than its table's device and the
// listed inode (mount points, some layered file systems).
struct EntryIdentity {
  std::uint32_t Entry;
  dev_t Dev;
  ino_t Ino;
};

struct HostTable {
  HostTable* Parent;           // none for a drive's root
  std::uint32_t EntryInParent;
  std::string RootPath;        // a drive's root: its host path
  dev_t Dev;                   // the directory itself
  ino_t Ino;
  BirthStamp Born;
  std::uint64_t MountId;       // its mount, when HasMountId
  bool HasMountId;
  std::uint16_t Time;
  std::uint16_t Date;
  std::vector<char> Names;           // host names, each NUL-terminated
  std::vector<HostEntry> Entries;    // numbered in the order they came
  std::vector<std::uint32_t> Order;  // every entry by host name bytes; empty while
                                     // the numbers are that order
  std::vector<std::uint32_t> Index;  // entries by short name, open addressing; NoEntry is free
  std::uint32_t IndexUsed;
  std::vector<EntryIdentity> Apart;
  std::vector<std::pair<std::uint32_t, HostTable*>> Children;  // by entry: tables in memory
  int Descriptor;              // open only while searches run in it, else -1
  int PathDescriptor;          // a drive's root: O_PATH, for erasing below it; else -1
  std::uint32_t Searches;      // searches running in it
  bool Kept;                   // names from it are in use: kept for the run
  bool Stale;                  // changed by us since it was read
  bool Idle;                   // on the list of tables that may be dropped
  HostTable* IdlePrev;
  HostTable* IdleNext;
};

constexpr std::uint32_t NoEntry = 0xFFFFFFFF;

// A DOS error code for a failure to open a directory of a path.
int DirectoryErrorCode(int error);

// Closes every descriptor kept for later (directories of searches, the last
// one read, those kept for erasing); each is opened again when needed. For a
// call that ran out of descriptors, before it is tried again.
void ReleaseDescriptors();

// The table of the host directory `rootPath` as a drive's root (kept for the
// run), or nullptr with `code` set.
HostTable* ReadRootTable(const std::string& rootPath, int& code);

// The table of the directory that entry `entry` of `parent` names, read when
// not in memory; nullptr with `code` set when it cannot be opened without
// following a link, or is no longer that directory.
HostTable* ChildTable(HostTable* parent, std::uint32_t entry, int& code);

// True when the entry is (as far as is known) a directory.
bool IsDirectoryEntry(const HostEntry& entry);

// The entry's host name.
inline const char* HostNameOf(const HostTable* table, const HostEntry& entry) {
  return table->Names.data() + entry.NameAt;
}

// The entry's short name, empty when it has none.
void ShortNameOf(const HostEntry& entry, char (&text)[13]);

// The entry at `position` of the table's order.
inline std::uint32_t EntryAt(const HostTable* table, std::uint32_t position) {
  return table->Order.empty() ? position : table->Order[position];
}

// The device and inode lstat gave, once stated.
void IdentityOf(const HostTable* table, std::uint32_t entry, dev_t& dev, ino_t& ino);

// Reads a table changed by us again when no search runs in it: known entries
// keep their names, entries that went stay taken, new ones get new names.
// DosOk, or too many open files when its directory could not be opened for
// that (it is then still to be read).
int RefreshTable(HostTable* table);

// Looks at the entry (statx, once): DosOk; file not found when it has gone or
// cannot be seen; too many open files when its directory could not be opened
// for that.
int StatEntry(HostTable* table, std::uint32_t entry);

// True when the entry, as stated now into `now`, is still the one the table
// recorded: device, inode, type and birth stamp.
bool SameEntry(const HostTable* table, std::uint32_t entry, const struct statx& now);

// One statx of `name` in `directory` that follows no link (of the directory
// itself when `name` is ""): what TakeStat and the identity checks use.
bool StatxAt(int directory, const char* name, struct statx& st);

// The number of the entry of this short name, gone or not, or NoEntry.
std::uint32_t FindShortName(const HostTable* table, std::string_view name);

// The number of the present entry of this host name, or NoEntry.
std::uint32_t FindHostName(const HostTable* table, std::string_view name);

// A descriptor (O_PATH) of the table's directory to erase in, owned here and
// valid until the next call: the one of the last erase when that was in this
// table (`reused` set), else one opened afresh from the drive's root without
// following links and kept for the next erase. -1 with `code` set when that
// fails, and with file not found when the directory there now is not the one
// the table was read from.
int EraseDescriptor(HostTable* table, bool& reused, int& code);

// The kept descriptor is not used again: an erase through it failed, and the
// directory is to be opened afresh.
void DropEraseDescriptor();

// Counting searches in a table, and keeping it for the run.
void AddSearch(HostTable* table);
void RemoveSearch(HostTable* table);
void KeepTable(HostTable* table);

// After each file service call: closes descriptors no search needs and drops
// the oldest tables nobody uses beyond a few.
void EndTableWork();

// Drops every table.
void ForgetTables();

struct TableCounts {
  std::size_t Tables;
  std::size_t Entries;
  std::size_t Descriptors;
};
TableCounts CountTables();

}  // namespace kolv
