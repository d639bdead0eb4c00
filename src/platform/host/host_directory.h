#pragma once
// Host directories as DOS sees them: one table per directory, read with one
// listing pass, holding each entry's short name and, once it has been looked
// at (one lstat), its attributes and identity. Tables are kept while a name
// from them may still be used and dropped some time after that.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/dos_match.h"
#include "platform/host/short_names.h"

namespace kolv {

struct HostTable;

struct HostEntry {
  std::string HostName;
  ShortName Short;
  ElevenBytes Eleven;        // Short in 11-byte form, for matching
  ino_t ListedIno;           // as the listing gave it
  unsigned char ListedType;  // DT_DIR, DT_REG, DT_LNK, ...
  bool Gone;                 // no longer the entry it was; its name stays taken
  bool Stated;               // the fields below are set
  dev_t Dev;                 // identity: device, inode, file type
  ino_t Ino;
  mode_t Type;
  std::uint8_t Attr;
  std::uint16_t Time;
  std::uint16_t Date;
  std::uint32_t Size;
  HostTable* Child;          // the table of this directory, while there is one
};

struct HostTable {
  HostTable* Parent;           // none for a drive's root
  std::uint32_t EntryInParent;
  std::string RootPath;        // a drive's root: its host path
  dev_t Dev;                   // the directory itself
  ino_t Ino;
  std::uint16_t Time;
  std::uint16_t Date;
  std::deque<HostEntry> Entries;    // numbered in the order they came
  std::vector<std::uint32_t> Order;  // every entry, by host name bytes
  ShortNameMap Names;
  int Descriptor;              // open only while searches run in it, else -1
  std::uint32_t Searches;      // searches running in it
  std::uint32_t Children;      // child tables in memory
  bool Kept;                   // names from it are in use: kept for the run
  bool Stale;                  // changed by us since it was read
  bool Idle;                   // on the list of tables that may be dropped
  HostTable* IdlePrev;
  HostTable* IdleNext;
};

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

// Reads a table changed by us again when no search runs in it: known entries
// keep their names, entries that went stay taken, new ones get new names.
void RefreshTable(HostTable* table);

// Looks at the entry (lstat, once). False when it has gone or cannot be seen.
bool StatEntry(HostTable* table, HostEntry& entry);

constexpr std::uint32_t NoEntry = 0xFFFFFFFF;

// The number of the entry of this short name, gone or not, or NoEntry.
std::uint32_t FindShortName(const HostTable* table, const std::string& name);

// The number of the present entry of this host name, or NoEntry.
std::uint32_t FindHostName(const HostTable* table, const std::string& name);

// A new descriptor of the table's directory, every component opened afresh
// from the drive's root without following links (O_PATH). -1 with `code`
// set when that fails.
int OpenDirectoryAfresh(const HostTable* table, int& code);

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
