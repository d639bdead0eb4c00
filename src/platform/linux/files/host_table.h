#pragma once
// A host directory as DOS sees it: one table per directory, read with one
// listing pass, holding each entry's short name and, once it has been looked
// at (one statx that does not follow a link), its attributes and identity.
// A table keeps its entries, host names and an index of entry numbers by
// short name in one block of memory, so an entry costs little more than its
// record and its name, and a table freed is given back whole.

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_match.h"
#include "platform/linux/owned_descriptor.h"

namespace kolv {

// An entry's identity beyond its device and inode: its birth time, or its
// change time where the file system keeps none, packed into one number. An
// inode freed and given at once to a new file gets a new one; a user cannot
// set either back.
using BirthStamp = std::uint64_t;

// Packed to four bytes: a table holds one for every name of its directory,
// and most of them are never looked at.
#pragma pack(push, 4)
struct HostEntry {
  ino_t Ino;                     // as the listing gave it
  BirthStamp Born;               // once stated
  std::uint32_t NameAt;          // the host name in the table's Names, NUL-terminated
  std::uint32_t Size;
  std::uint16_t Time;
  std::uint16_t Date;
  ElevenBytes Eleven;            // the short name in 11-byte form, when Named
  std::uint8_t Attr;
  unsigned char ListedType : 4;  // DT_DIR, DT_REG, DT_LNK, ...
  unsigned char Type : 4;        // once stated: the DT_ type lstat gave
  bool Named : 1;                // it has a short name
  bool Gone : 1;                 // no longer the entry it was; its name stays taken
  bool Stated : 1;               // the fields of the lstat are set
  bool Apart : 1;                // lstat gave another device or inode than the table's and
                                 // the listing's: its identity is in the table's Extra
  bool InUse : 1;                // its short name was given out: a compacted table keeps it
};
#pragma pack(pop)
static_assert(sizeof(HostEntry) == 44);

// Where lstat gave an entry another identity than its table's device and the
// listed inode (mount points, some layered file systems).
struct EntryIdentity {
  std::uint32_t Entry;
  dev_t Dev;
  ino_t Ino;
};

// What few tables hold, apart, so that the others do not pay for it.
struct TableExtra {
  std::string RootPath;              // a drive's root: its host path
  OwnedDescriptor PathDescriptor;    // a drive's root: O_PATH, for erasing below it
  std::vector<std::uint32_t> Order;  // every entry by host name bytes; empty while
                                     // the numbers are that order
  std::vector<EntryIdentity> Apart;
  int ReadError = 0;                 // why its last listing missed names, 0 when it
                                     // missed none
};

// The entries at the start of a table's block: what readers of a vector
// use, and adding within the room the block was made with (table_block.h).
template <typename T>
class BlockRun {
 public:
  T* begin() const { return at_; }
  T* end() const { return at_ + size_; }
  T* data() const { return at_; }
  std::size_t size() const { return size_; }
  std::size_t Room() const { return room_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) const { return at_[i]; }
  void push_back(const T& value) { at_[size_++] = value; }
  void Append(const T* from, std::size_t count) {
    std::copy(from, from + count, at_ + size_);
    size_ += static_cast<std::uint32_t>(count);
  }
  void Place(T* at, std::size_t size, std::size_t room) {
    at_ = at;
    size_ = static_cast<std::uint32_t>(size);
    room_ = static_cast<std::uint32_t>(room);
  }

 private:
  T* at_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t room_ = 0;
};

struct HostTable;

// Gives a table back to the storage it came from (table_block.h).
struct TableDeleter {
  void operator()(HostTable* table) const;
};

// A table and, through its Children, the tables below it in memory.
using TableHandle = std::unique_ptr<HostTable, TableDeleter>;

// Wider fields first, so that one kept for every directory in use holds no
// padding. Made by NewTable (table_block.h), given back by its handle.
struct HostTable {
  HostTable() = default;
  HostTable(const HostTable&) = delete;
  HostTable& operator=(const HostTable&) = delete;

  HostTable* Parent;           // none for a drive's root
  dev_t Dev;                   // the directory itself
  ino_t Ino;
  BirthStamp Born;
  std::uint64_t MountId;       // its mount, when HasMountId
  // Its block holds, in this order, room for Entries.Room() entries, as many
  // index numbers (IndexOf) and the host names (NamesOf); it begins where
  // Entries does.
  BlockRun<HostEntry> Entries;       // numbered in the order they came
  std::unique_ptr<TableExtra> Extra;  // made when first needed
  std::vector<std::pair<std::uint32_t, TableHandle>> Children;  // by entry: tables in memory
  std::uint64_t Serial;        // its number in the run, for the read-ahead
  HostTable* IdlePrev;
  HostTable* IdleNext;
  std::uint32_t EntryInParent;
  OwnedDescriptor Descriptor;  // open only while searches run in it
  std::uint32_t IndexSize;     // the named entries, in the index
  std::uint32_t NameBytes;     // of the host names
  std::uint16_t Time;
  std::uint16_t Date;
  std::uint16_t Searches;      // searches running in it (fewer than a path has characters)
  bool HasMountId : 1;
  bool Kept : 1;               // names from it are in use: kept for the run
  bool Stale : 1;              // changed by us since it was read
  bool Idle : 1;               // on the list of tables that may be dropped
  bool AheadScheduled : 1;     // its subdirectories were given to the read-ahead
  bool AheadPending : 1;       // and may still be held there
  bool WalkEnded : 1;          // a walk's subdirectory search of it ended, none began since
  bool Compacted : 1;          // holds only the entries in use (and is Stale)
  bool BlockOwned : 1;         // its block is its own, else in the store's arena
};

constexpr std::uint32_t NoEntry = 0xFFFFFFFF;

// The named entries' numbers by their 11-byte short names.
inline std::span<std::uint32_t> IndexOf(const HostTable* table) {
  return {reinterpret_cast<std::uint32_t*>(table->Entries.data() + table->Entries.Room()),
          table->IndexSize};
}

// The host names, each NUL-terminated.
inline char* NamesOf(const HostTable* table) {
  return reinterpret_cast<char*>(IndexOf(table).data() + table->Entries.Room());
}

// The entry's host name.
inline const char* HostNameOf(const HostTable* table, const HostEntry& entry) {
  return NamesOf(table) + entry.NameAt;
}

// The entry at `position` of the table's order.
inline std::uint32_t EntryAt(const HostTable* table, std::uint32_t position) {
  return table->Extra == nullptr || table->Extra->Order.empty() ? position
                                                                : table->Extra->Order[position];
}

// The host's error number that kept names out of the table's last listing,
// 0 when it holds every one.
inline int ReadErrorOf(const HostTable* table) {
  return table->Extra == nullptr ? 0 : table->Extra->ReadError;
}

// The table's extra fields, made when missing.
inline TableExtra& ExtraOf(HostTable* table) {
  if (table->Extra == nullptr) table->Extra = std::make_unique<TableExtra>();
  return *table->Extra;
}

// True when the entry is (as far as is known) a directory.
bool IsDirectoryEntry(const HostEntry& entry);

// Before any lstat: what the listing and the name alone rule out for a
// search with `mask`.
bool MayBeSelected(const HostTable* table, const HostEntry& entry, std::uint8_t mask);

// Before any lstat, for the subdirectories a walk enters (attribute exactly
// 10h): a hidden name never has attribute 10h alone, nor does what the
// listing says is no directory (a file or a link always carries 20h); a
// directory still has to be looked at, as it may be a mount point.
bool MayBePlainSubdirectory(const HostTable* table, const HostEntry& entry);

// The host path of the table's directory: its drive's root path and the host
// name of each directory below it.
std::string DirectoryPathOf(const HostTable* table);

// The number of the present entry of this host name, or NoEntry.
std::uint32_t FindHostName(const HostTable* table, std::string_view name);

}  // namespace kolv
