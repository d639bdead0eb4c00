#include "platform/host/host_directory.h"

#include <dirent.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "base/text.h"
#include "platform/backends.h"
#include "platform/dos.h"
#include "platform/host/short_names.h"

namespace kolv {
namespace {

// Unused tables kept for a while: the file search of a directory and the
// subdirectory search right after it share one reading.
constexpr std::size_t MaxIdleTables = 64;

std::vector<HostTable*> roots;
std::vector<HostTable*> withDescriptor;
// The table read last keeps its descriptor: the searches that follow mostly
// go on there (the subdirectory search after the file search).
HostTable* lastRead;
HostTable* idleOldest;
HostTable* idleNewest;
std::size_t idleCount;
std::size_t tableCount;
std::size_t entryCount;
// The directory of the last erase, while it is known to be its table's
// (eraseTable); the files of one directory are mostly erased one after another.
HostTable* eraseTable;
int eraseDescriptor = -1;

// One name of a listing; the lstat is taken only where the listing gives no type.
struct ListedName {
  std::uint32_t At;  // in the listing's Names
  std::uint32_t Length;
  ino_t Ino;
  unsigned char Type;
  int StatIndex;  // into the listing's stats, or -1
};

struct Listing {
  std::vector<char> Names;  // each NUL-terminated
  std::vector<ListedName> Entries;
  std::vector<struct statx> Stats;
};

std::string_view NameOf(const Listing& listing, const ListedName& name) {
  return std::string_view(listing.Names.data() + name.At, name.Length);
}

bool IsSpecialType(unsigned char type) {
  return type == DT_CHR || type == DT_BLK || type == DT_FIFO || type == DT_SOCK;
}

// Local days whose offset from UTC is the same from their first second to
// their last: a time stamp on one of them is worked out without the time zone.
// The stamps of one tree mostly fall on a few days.
struct StampDay {
  std::time_t Start;  // its first second; none before the first day is found
  std::uint16_t Date;
};
constexpr std::size_t StampDays = 8;
StampDay stampDays[StampDays];
std::size_t stampDaysUsed;
std::size_t stampDayNext;

bool IsWholeDay(std::time_t start, const struct tm& local) {
  std::time_t end = start + 86399;
  struct tm first {};
  struct tm last {};
  return localtime_r(&start, &first) != nullptr && localtime_r(&end, &last) != nullptr &&
         first.tm_gmtoff == local.tm_gmtoff && last.tm_gmtoff == local.tm_gmtoff &&
         first.tm_hour == 0 && first.tm_min == 0 && first.tm_sec == 0 && last.tm_hour == 23 &&
         last.tm_min == 59 && last.tm_sec == 59 && first.tm_mday == local.tm_mday &&
         last.tm_mday == local.tm_mday;
}

std::uint16_t DosTime(long hour, long minute, long second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// DOS date and time of a host time stamp, within what DOS can show.
void DosStamp(const struct timespec& stamp, std::uint16_t& time, std::uint16_t& date) {
  std::time_t seconds = stamp.tv_sec;
  for (std::size_t i = 0; i < stampDaysUsed; ++i) {
    const StampDay& day = stampDays[i];
    if (seconds >= day.Start && seconds - day.Start < 86400) {
      long in = static_cast<long>(seconds - day.Start);
      time = DosTime(in / 3600, in / 60 % 60, in % 60);
      date = day.Date;
      return;
    }
  }
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  if (local.tm_year > 207) {
    time = (23 << 11) | (59 << 5) | 29;
    date = (127 << 9) | (12 << 5) | 31;
    return;
  }
  time = DosTime(local.tm_hour, local.tm_min, local.tm_sec);
  date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                    local.tm_mday);
  std::time_t start = seconds - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  if (local.tm_sec < 60 && IsWholeDay(start, local)) {
    stampDays[stampDayNext] = StampDay{start, date};
    stampDayNext = (stampDayNext + 1) % StampDays;
    if (stampDaysUsed < StampDays) ++stampDaysUsed;
  }
}

dev_t DeviceOf(const struct statx& st) { return makedev(st.stx_dev_major, st.stx_dev_minor); }

constexpr BirthStamp BornMark = BirthStamp{1} << 30;

// The birth time where the file system keeps one, else the change time, each
// marked as which it is. The change time also moves when the same file is
// written, linked, moved or changes mode, so such a file passes for another
// one: kept rather than erased. No time a user can set (as the modification
// time) is taken: with it a new file could be made to pass for the old one.
BirthStamp BirthOf(const struct statx& st) {
  bool born = (st.stx_mask & STATX_BTIME) != 0;
  const struct statx_timestamp& stamp = born ? st.stx_btime : st.stx_ctime;
  return (static_cast<std::uint64_t>(stamp.tv_sec) << 31) | (born ? BornMark : 0) |
         (stamp.tv_nsec & (BornMark - 1));
}

// A directory's change time moves with every entry made or removed in it, our
// own erases included, so only a birth time tells it from another directory
// made on its inode; without one, device and inode do (the file erased in it
// is still checked by its own change time).
bool SameDirectoryStamp(BirthStamp recorded, BirthStamp now) {
  return recorded == now || ((recorded & BornMark) == 0 && (now & BornMark) == 0);
}

// True when the directory stated, an entry of `table`, is the root of a
// mount: as statx says, or by a mount id other than the table's, or where the
// kernel gives neither, by another device. A bind mount of a directory of the
// same file system counts.
bool IsMountPoint(const HostTable* table, const struct statx& st) {
  bool rootKnown = (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
  if (rootKnown && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) return true;
  if ((st.stx_mask & STATX_MNT_ID) != 0 && table->HasMountId) return st.stx_mnt_id != table->MountId;
  return !rootKnown && DeviceOf(st) != table->Dev;
}

void TakeDirectory(HostTable* table, const struct statx& st) {
  table->Dev = DeviceOf(st);
  table->Ino = st.stx_ino;
  table->Born = BirthOf(st);
  table->HasMountId = (st.stx_mask & STATX_MNT_ID) != 0;
  table->MountId = table->HasMountId ? st.stx_mnt_id : 0;
}

// True when the directory stated is the one the table was read from.
bool IsTableDirectory(const HostTable* table, const struct statx& st) {
  return DeviceOf(st) == table->Dev && st.stx_ino == table->Ino &&
         SameDirectoryStamp(table->Born, BirthOf(st));
}

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

void TakeStat(HostTable* table, std::uint32_t index, const struct statx& st) {
  HostEntry& entry = table->Entries[index];
  entry.Stated = true;
  entry.Type = IFTODT(st.stx_mode);
  entry.Born = BirthOf(st);
  dev_t dev = DeviceOf(st);
  if (dev != table->Dev || st.stx_ino != entry.Ino) {
    entry.Apart = true;
    table->Apart.push_back(EntryIdentity{index, dev, st.stx_ino});
  }
  std::uint8_t attr = HostNameOf(table, entry)[0] == '.' ? AttrHidden : 0;
  std::uint64_t size = 0;
  if (S_ISDIR(st.stx_mode)) {
    attr |= AttrDirectory;
    if (IsMountPoint(table, st)) attr |= AttrSystem;
  } else {
    attr |= AttrArchive;
    if (S_ISREG(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0) attr |= AttrReadOnly;
    size = st.stx_size;
  }
  entry.Attr = attr;
  entry.Size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
  DosStamp(timespec{st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec}, entry.Time, entry.Date);
}

// One pass over the directory's names: "." and "..", device nodes, FIFOs and
// sockets left out.
void ReadListing(int descriptor, Listing& listing) {
  alignas(struct dirent64) static char buffer[1 << 16];
  for (;;) {
    ssize_t length = getdents64(descriptor, buffer, sizeof buffer);
    if (length <= 0) return;
    for (ssize_t at = 0; at < length;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += d->d_reclen;
      std::string_view name(d->d_name);
      if (name == "." || name == "..") continue;
      unsigned char type = d->d_type;
      int statIndex = -1;
      if (type == DT_UNKNOWN) {
        struct statx st;
        if (!StatxAt(descriptor, d->d_name, st)) continue;
        type = IFTODT(st.stx_mode);
        statIndex = static_cast<int>(listing.Stats.size());
        listing.Stats.push_back(st);
      }
      if (IsSpecialType(type)) continue;
      auto start = static_cast<std::uint32_t>(listing.Names.size());
      listing.Names.insert(listing.Names.end(), name.data(), name.data() + name.size() + 1);
      listing.Entries.push_back(
          ListedName{start, static_cast<std::uint32_t>(name.size()), d->d_ino, type, statIndex});
    }
  }
}

// The short-name index: entry numbers in open addressing by a hash of the
// 11-byte form.
std::uint32_t HashEleven(const char* eleven) {
  std::uint32_t hash = 2166136261u;
  for (int i = 0; i < 11; ++i) hash = (hash ^ static_cast<unsigned char>(eleven[i])) * 16777619u;
  return hash;
}

void PlaceInIndex(std::vector<std::uint32_t>& index, const HostTable* table, std::uint32_t entry) {
  std::size_t mask = index.size() - 1;
  std::size_t slot = HashEleven(table->Entries[entry].Eleven) & mask;
  while (index[slot] != NoEntry) slot = (slot + 1) & mask;
  index[slot] = entry;
}

void ReserveIndex(HostTable* table, std::size_t names) {
  // At most three quarters full.
  std::size_t size = 8;
  while (size * 3 < names * 4) size *= 2;
  if (size <= table->Index.size()) return;
  std::vector<std::uint32_t> index(size, NoEntry);
  for (std::uint32_t entry : table->Index)
    if (entry != NoEntry) PlaceInIndex(index, table, entry);
  table->Index = std::move(index);
}

std::uint32_t FindEleven(const HostTable* table, const char* eleven) {
  if (table->Index.empty()) return NoEntry;
  std::size_t mask = table->Index.size() - 1;
  for (std::size_t slot = HashEleven(eleven) & mask;; slot = (slot + 1) & mask) {
    std::uint32_t entry = table->Index[slot];
    if (entry == NoEntry || std::memcmp(table->Entries[entry].Eleven, eleven, 11) == 0)
      return entry;
  }
}

// The text of a short name in 11-byte form: name, and '.' and extension when
// there is one.
void ElevenToText(const char* eleven, char (&text)[13]) {
  std::size_t base = 8;
  while (base > 0 && eleven[base - 1] == ' ') --base;
  std::size_t ext = 3;
  while (ext > 0 && eleven[8 + ext - 1] == ' ') --ext;
  text[0] = '\0';
  AppendText(text, sizeof text, eleven, base);
  if (ext > 0) {
    AppendChar(text, '.');
    AppendText(text, sizeof text, eleven + 8, ext);
  }
}

// The short names of a table as the name giving sees them.
struct TableNames final : GivenNames {
  explicit TableNames(HostTable* table) : Table(table) {}
  // The names asked about are tails, each the text of its own 11-byte form.
  bool Has(std::string_view name) const override {
    ElevenBytes eleven;
    ToElevenBytes(name.data(), name.size(), eleven);
    return FindEleven(Table, eleven) != NoEntry;
  }
  bool Give(std::string_view name, std::uint32_t entry) override {
    HostEntry& named = Table->Entries[entry];
    ToElevenBytes(name.data(), name.size(), named.Eleven);
    if (FindEleven(Table, named.Eleven) != NoEntry) return false;
    named.Named = true;
    ReserveIndex(Table, ++Table->IndexUsed);
    PlaceInIndex(Table->Index, Table, entry);
    return true;
  }
  HostTable* Table;
};

bool HostNameBefore(const HostTable* table, std::uint32_t a, std::uint32_t b) {
  int order = std::strcmp(HostNameOf(table, table->Entries[a]), HostNameOf(table, table->Entries[b]));
  return order != 0 ? order < 0 : a < b;
}

// New entries for the listing's names `picks` (sorted), with their short
// names, and the order again. A new table takes over the listing's names.
void AddEntries(HostTable* table, Listing& listing, const std::vector<std::uint32_t>& picks) {
  auto first = static_cast<std::uint32_t>(table->Entries.size());
  bool takeAll = table->Names.empty();
  if (takeAll) table->Names = std::move(listing.Names);
  table->Entries.reserve(first + picks.size());
  // A new table's entries come in the order of their names; later ones are
  // merged into an order of their own.
  bool ordered = first == 0;
  if (!ordered && table->Order.empty() && !picks.empty()) {
    table->Order.resize(first);
    for (std::uint32_t i = 0; i < first; ++i) table->Order[i] = i;
  }
  if (!ordered) table->Order.reserve(first + picks.size());
  for (std::uint32_t pick : picks) {
    const ListedName& listed = listing.Entries[pick];
    HostEntry entry{};
    entry.NameAt = listed.At;
    if (!takeAll) {
      entry.NameAt = static_cast<std::uint32_t>(table->Names.size());
      const char* name = listing.Names.data() + listed.At;
      table->Names.insert(table->Names.end(), name, name + listed.Length + 1);
    }
    entry.Ino = listed.Ino;
    entry.ListedType = listed.Type;
    table->Entries.push_back(entry);
    auto index = static_cast<std::uint32_t>(table->Entries.size() - 1);
    if (listed.StatIndex >= 0) TakeStat(table, index, listing.Stats[listed.StatIndex]);
    if (!ordered) table->Order.push_back(index);
  }
  std::vector<std::string_view> hostNames;
  hostNames.reserve(picks.size());
  for (std::uint32_t k = 0; k < picks.size(); ++k)
    hostNames.emplace_back(HostNameOf(table, table->Entries[first + k]), listing.Entries[picks[k]].Length);
  std::vector<ShortName> shortNames(picks.size());
  ReserveIndex(table, table->IndexUsed + picks.size());
  TableNames given(table);
  AssignShortNames(hostNames.data(), hostNames.size(), first, given, shortNames.data());
  entryCount += picks.size();
  if (ordered) return;
  // The new entries are in order among themselves and come after the old.
  auto added = table->Order.end() - static_cast<std::ptrdiff_t>(picks.size());
  std::inplace_merge(table->Order.begin(), added, table->Order.end(),
                     [table](std::uint32_t a, std::uint32_t b) { return HostNameBefore(table, a, b); });
}

// A table from an open directory and its statx; it keeps the descriptor.
HostTable* NewTable(HostTable* parent, std::uint32_t entry, int descriptor, const struct statx& st) {
  auto* table = new HostTable{};
  table->Parent = parent;
  table->EntryInParent = entry;
  TakeDirectory(table, st);
  DosStamp(timespec{st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec}, table->Time, table->Date);
  table->Descriptor = descriptor;
  table->PathDescriptor = -1;
  withDescriptor.push_back(table);
  lastRead = table;
  ++tableCount;

  Listing listing;
  ReadListing(descriptor, listing);
  std::sort(listing.Entries.begin(), listing.Entries.end(),
            [&listing](const ListedName& a, const ListedName& b) {
              return NameOf(listing, a) < NameOf(listing, b);
            });
  std::vector<std::uint32_t> all(listing.Entries.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  AddEntries(table, listing, all);
  return table;
}

// Where the child table of `entry` is, or would go, among the table's children.
std::vector<std::pair<std::uint32_t, HostTable*>>::iterator ChildAt(HostTable* table,
                                                                    std::uint32_t entry) {
  return std::lower_bound(table->Children.begin(), table->Children.end(), entry,
                          [](const std::pair<std::uint32_t, HostTable*>& child, std::uint32_t key) {
                            return child.first < key;
                          });
}

bool Pinned(const HostTable* table) {
  return table->Kept || table->Searches > 0 || !table->Children.empty();
}

void Unlink(HostTable* table) {
  (table->IdlePrev ? table->IdlePrev->IdleNext : idleOldest) = table->IdleNext;
  (table->IdleNext ? table->IdleNext->IdlePrev : idleNewest) = table->IdlePrev;
  table->IdlePrev = table->IdleNext = nullptr;
  table->Idle = false;
  --idleCount;
}

// Puts an unused table at the new end of the idle list, takes a used one off it.
void Settle(HostTable* table) {
  if (table->Idle) Unlink(table);
  if (Pinned(table)) return;
  table->IdlePrev = idleNewest;
  table->IdleNext = nullptr;
  (idleNewest ? idleNewest->IdleNext : idleOldest) = table;
  idleNewest = table;
  table->Idle = true;
  ++idleCount;
}

void CloseDescriptor(HostTable* table) {
  if (table->Descriptor < 0) return;
  close(table->Descriptor);
  table->Descriptor = -1;
  withDescriptor.erase(std::find(withDescriptor.begin(), withDescriptor.end(), table));
}

void DeleteTable(HostTable* table) {
  if (table == lastRead) lastRead = nullptr;
  if (table == eraseTable) DropEraseDescriptor();
  for (const auto& child : table->Children) DeleteTable(child.second);
  if (table->Descriptor >= 0) close(table->Descriptor);
  if (table->PathDescriptor >= 0) close(table->PathDescriptor);
  entryCount -= table->Entries.size();
  --tableCount;
  delete table;
}

// Drops an unused table; its parent may become unused in turn.
void Drop(HostTable* table) {
  Unlink(table);
  CloseDescriptor(table);
  HostTable* parent = table->Parent;
  parent->Children.erase(ChildAt(parent, table->EntryInParent));
  DeleteTable(table);
  Settle(parent);
}

// A new descriptor (opened with `flags`: O_RDONLY or O_PATH) of the table's
// directory, every component opened afresh below the drive's root without
// following links. The root's own (O_PATH) is opened once and kept. -1 with
// errno set when that fails.
int OpenDirectoryAfresh(const HostTable* table, int flags) {
  std::vector<const HostTable*> chain;
  for (const HostTable* at = table; at != nullptr; at = at->Parent) chain.push_back(at);
  HostTable* root = const_cast<HostTable*>(chain.back());
  std::size_t levels = chain.size() - 1;
  if (levels == 0 || root->PathDescriptor < 0) {
    int descriptor = open(root->RootPath.c_str(), (levels == 0 ? flags : O_PATH) | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    if (levels == 0) return descriptor;
    root->PathDescriptor = descriptor;
  }
  // The whole path below the root in one call that follows no link, where
  // the kernel has it.
  std::string below;
  for (std::size_t i = levels; i > 0; --i) {
    if (!below.empty()) below += '/';
    below += HostNameOf(chain[i], chain[i]->Entries[chain[i - 1]->EntryInParent]);
  }
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  how.resolve = RESOLVE_NO_SYMLINKS;
  auto descriptor =
      static_cast<int>(syscall(SYS_openat2, root->PathDescriptor, below.c_str(), &how, sizeof how));
  if (descriptor < 0 && (errno == ENOSYS || errno == ENAMETOOLONG || errno == EPERM)) {
    // Component by component.
    descriptor = root->PathDescriptor;
    for (std::size_t i = levels; i > 0 && descriptor >= 0; --i) {
      const HostTable* child = chain[i - 1];
      const char* name = HostNameOf(chain[i], chain[i]->Entries[child->EntryInParent]);
      int next = openat(descriptor, name, (i == 1 ? flags : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      int error = errno;
      if (descriptor != root->PathDescriptor) close(descriptor);
      errno = error;
      descriptor = next;
    }
  }
  return descriptor;
}

// The table's directory, opened (and kept while searches run in it) when
// needed: through its parent's descriptor where that is open, else afresh
// from the drive's root, so that no descriptor of the levels between is
// opened and kept for it. A directory that is no longer the one read gives
// -1 with ENOENT.
int Descriptor(HostTable* table) {
  if (table->Descriptor >= 0) return table->Descriptor;
  const HostTable* parent = table->Parent;
  int descriptor;
  if (parent == nullptr) {
    descriptor = open(table->RootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else if (parent->Descriptor >= 0) {
    const char* name = HostNameOf(parent, parent->Entries[table->EntryInParent]);
    descriptor = openat(parent->Descriptor, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } else {
    descriptor = OpenDirectoryAfresh(table, O_RDONLY);
  }
  if (descriptor < 0) return -1;
  struct statx st;
  if (!StatxAt(descriptor, "", st) || !IsTableDirectory(table, st)) {
    close(descriptor);
    errno = ENOENT;
    return -1;
  }
  table->Descriptor = descriptor;
  withDescriptor.push_back(table);
  return descriptor;
}

}  // namespace

int DirectoryErrorCode(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosTooManyOpenFiles;
    default:
      return DosAccessDenied;
  }
}

void ReleaseDescriptors() {
  for (HostTable* table : withDescriptor) {
    close(table->Descriptor);
    table->Descriptor = -1;
  }
  withDescriptor.clear();
  for (HostTable* root : roots)
    if (root->PathDescriptor >= 0) {
      close(root->PathDescriptor);
      root->PathDescriptor = -1;
    }
  DropEraseDescriptor();
}

bool StatxAt(int directory, const char* name, struct statx& st) {
  int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
  return statx(directory, name, flags, STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID, &st) == 0;
}

HostTable* ReadRootTable(const std::string& rootPath, int& code) {
  int descriptor = open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct statx st;
  if (descriptor < 0 || !StatxAt(descriptor, "", st)) {
    code = DirectoryErrorCode(errno);
    if (descriptor >= 0) close(descriptor);
    return nullptr;
  }
  HostTable* table = NewTable(nullptr, 0, descriptor, st);
  table->RootPath = rootPath;
  table->Kept = true;
  roots.push_back(table);
  return table;
}

bool IsDirectoryEntry(const HostEntry& entry) {
  return (entry.Stated ? entry.Type : entry.ListedType) == DT_DIR;
}

void ShortNameOf(const HostEntry& entry, char (&text)[13]) {
  text[0] = '\0';
  if (entry.Named) ElevenToText(entry.Eleven, text);
}

void IdentityOf(const HostTable* table, std::uint32_t index, dev_t& dev, ino_t& ino) {
  dev = table->Dev;
  ino = table->Entries[index].Ino;
  if (!table->Entries[index].Apart) return;
  for (const EntryIdentity& apart : table->Apart)
    if (apart.Entry == index) {
      dev = apart.Dev;
      ino = apart.Ino;
    }
}

HostTable* ChildTable(HostTable* parent, std::uint32_t index, int& code) {
  HostEntry& entry = parent->Entries[index];
  auto child = ChildAt(parent, index);
  if (child != parent->Children.end() && child->first == index) {
    Settle(child->second);
    return child->second;
  }
  int base = Descriptor(parent);
  int descriptor = base < 0 ? -1
                            : openat(base, HostNameOf(parent, entry),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct statx st;
  if (descriptor < 0 || !StatxAt(descriptor, "", st)) {
    code = DirectoryErrorCode(errno);
    if (descriptor >= 0) close(descriptor);
    return nullptr;
  }
  // The directory as it was listed, or none: another one now under its name
  // is not what the name stood for. (A mount point lists the inode beneath it.)
  bool replaced = entry.Stated ? !SameEntry(parent, index, st)
                               : !IsMountPoint(parent, st) && DeviceOf(st) == parent->Dev &&
                                     st.stx_ino != entry.Ino;
  if (replaced) {
    close(descriptor);
    code = DosPathNotFound;
    return nullptr;
  }
  if (!entry.Stated) TakeStat(parent, index, st);
  HostTable* table = NewTable(parent, index, descriptor, st);
  parent->Children.insert(child, {index, table});
  Settle(parent);
  Settle(table);
  return table;
}

int RefreshTable(HostTable* table) {
  if (!table->Stale || table->Searches > 0) return DosOk;
  int descriptor = Descriptor(table);
  if (descriptor < 0) return OutOfDescriptors(errno) ? DosTooManyOpenFiles : DosOk;
  if (lseek(descriptor, 0, SEEK_SET) != 0) return DosOk;
  table->Stale = false;
  Listing listing;
  ReadListing(descriptor, listing);

  std::unordered_map<std::string_view, std::uint32_t> listed;
  for (std::uint32_t i = 0; i < listing.Entries.size(); ++i)
    listed.emplace(NameOf(listing, listing.Entries[i]), i);
  std::vector<bool> known(listing.Entries.size(), false);
  for (HostEntry& entry : table->Entries) {
    if (entry.Gone) continue;
    auto found = listed.find(HostNameOf(table, entry));
    if (found == listed.end() || listing.Entries[found->second].Ino != entry.Ino) {
      entry.Gone = true;
    } else {
      known[found->second] = true;
    }
  }
  std::vector<std::uint32_t> added;
  for (std::uint32_t i = 0; i < listing.Entries.size(); ++i)
    if (!known[i]) added.push_back(i);
  std::sort(added.begin(), added.end(), [&listing](std::uint32_t a, std::uint32_t b) {
    return NameOf(listing, listing.Entries[a]) < NameOf(listing, listing.Entries[b]);
  });
  AddEntries(table, listing, added);
  return DosOk;
}

int StatEntry(HostTable* table, std::uint32_t index) {
  HostEntry& entry = table->Entries[index];
  if (entry.Stated) return DosOk;
  int descriptor = Descriptor(table);
  if (descriptor < 0) return OutOfDescriptors(errno) ? DosTooManyOpenFiles : DosFileNotFound;
  struct statx st;
  if (!StatxAt(descriptor, HostNameOf(table, entry), st)) {
    if (errno == ENOENT) entry.Gone = true;
    return DosFileNotFound;
  }
  if (IsSpecialType(IFTODT(st.stx_mode))) {
    entry.Gone = true;
    return DosFileNotFound;
  }
  TakeStat(table, index, st);
  return DosOk;
}

bool SameEntry(const HostTable* table, std::uint32_t index, const struct statx& now) {
  const HostEntry& entry = table->Entries[index];
  unsigned char type = IFTODT(now.stx_mode);
  if (!entry.Stated) return now.stx_ino == entry.Ino && type == entry.ListedType;
  dev_t dev;
  ino_t ino;
  IdentityOf(table, index, dev, ino);
  if (DeviceOf(now) != dev || now.stx_ino != ino || type != entry.Type) return false;
  return type == DT_DIR ? SameDirectoryStamp(entry.Born, BirthOf(now)) : BirthOf(now) == entry.Born;
}

std::uint32_t FindShortName(const HostTable* table, std::string_view name) {
  // Every name given is in the form its 11 bytes are written back to, so a
  // name in any other form names nothing.
  if (name.size() > 12) return NoEntry;
  ElevenBytes eleven;
  ToElevenBytes(name.data(), name.size(), eleven);
  char text[13];
  ElevenToText(eleven, text);
  if (name != std::string_view(text, TextLength(text))) return NoEntry;
  return FindEleven(table, eleven);
}

std::uint32_t FindHostName(const HostTable* table, std::string_view name) {
  // Positions in the order, searched for the first name not before `name`.
  std::uint32_t low = 0;
  auto high = static_cast<std::uint32_t>(table->Entries.size());
  while (low < high) {
    std::uint32_t middle = low + (high - low) / 2;
    if (std::string_view(HostNameOf(table, table->Entries[EntryAt(table, middle)])) < name)
      low = middle + 1;
    else
      high = middle;
  }
  for (; low < table->Entries.size(); ++low) {
    std::uint32_t entry = EntryAt(table, low);
    if (HostNameOf(table, table->Entries[entry]) != name) break;
    if (!table->Entries[entry].Gone) return entry;
  }
  return NoEntry;
}

int EraseDescriptor(HostTable* table, bool& reused, int& code) {
  reused = table == eraseTable && eraseDescriptor >= 0;
  if (reused) return eraseDescriptor;
  DropEraseDescriptor();
  int descriptor = OpenDirectoryAfresh(table, O_PATH);
  if (descriptor < 0) {
    code = DirectoryErrorCode(errno);
    return -1;
  }
  // Another directory now at the listed one's path holds nothing that was
  // listed, not even a link to a listed file: as for a replaced entry.
  struct statx st;
  if (!StatxAt(descriptor, "", st) || !IsTableDirectory(table, st)) {
    close(descriptor);
    code = DosFileNotFound;
    return -1;
  }
  eraseDescriptor = descriptor;
  eraseTable = table;
  return descriptor;
}

void DropEraseDescriptor() {
  if (eraseDescriptor >= 0) close(eraseDescriptor);
  eraseDescriptor = -1;
  eraseTable = nullptr;
}

void AddSearch(HostTable* table) {
  ++table->Searches;
  Settle(table);
}

void RemoveSearch(HostTable* table) {
  --table->Searches;
  Settle(table);
}

void KeepTable(HostTable* table) {
  if (!table->Kept) {
    // Kept for the run: no room left over for growth.
    table->Names.shrink_to_fit();
    table->Entries.shrink_to_fit();
    table->Order.shrink_to_fit();
    table->Index.shrink_to_fit();
  }
  table->Kept = true;
  Settle(table);
}

void EndTableWork() {
  for (std::size_t i = withDescriptor.size(); i > 0; --i) {
    HostTable* table = withDescriptor[i - 1];
    if (table->Searches == 0 && table != lastRead) CloseDescriptor(table);
  }
  while (idleCount > MaxIdleTables) Drop(idleOldest);
}

void ForgetTables() {
  DropEraseDescriptor();
  for (HostTable* root : roots) DeleteTable(root);
  roots.clear();
  withDescriptor.clear();
  lastRead = nullptr;
  idleOldest = idleNewest = nullptr;
  idleCount = 0;
  tableCount = 0;
  entryCount = 0;
}

TableCounts CountTables() {
  std::size_t descriptors = withDescriptor.size() + (eraseDescriptor >= 0 ? 1 : 0);
  for (const HostTable* root : roots) descriptors += root->PathDescriptor >= 0 ? 1 : 0;
  return TableCounts{tableCount, entryCount, descriptors};
}

}  // namespace kolv
