#pragma once
// Host directories as DOS sees them: one table per directory, read with one
// listing pass, holding each entry's short name and, once it has been looked
// at (one lstat), its attributes and identity. Tables are kept while a name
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

struct HostEntry {
  ino_t Ino;                 // as the listing gave it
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
void RefreshTable(HostTable* table);

// Looks at the entry (lstat, once). False when it has gone or cannot be seen.
bool StatEntry(HostTable* table, std::uint32_t entry);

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
