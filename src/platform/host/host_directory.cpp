#include "platform/host/host_directory.h"

#include <dirent.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <unordered_map>

#include "platform/backends.h"
#include "platform/dos.h"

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

// One name of a listing; the lstat is taken only where the listing gives no type.
struct ListedName {
  std::string Name;
  ino_t Ino;
  unsigned char Type;
  int StatIndex;  // into the listing's stats, or -1
};

struct Listing {
  std::vector<ListedName> Names;
  std::vector<struct stat> Stats;
};

bool IsSpecialType(unsigned char type) {
  return type == DT_CHR || type == DT_BLK || type == DT_FIFO || type == DT_SOCK;
}

// DOS date and time of a host time stamp, within what DOS can show.
void DosStamp(const struct timespec& stamp, std::uint16_t& time, std::uint16_t& date) {
  std::time_t seconds = stamp.tv_sec;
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
  time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                    local.tm_mday);
}

void TakeStat(const HostTable* table, HostEntry& entry, const struct stat& st) {
  entry.Stated = true;
  entry.Dev = st.st_dev;
  entry.Ino = st.st_ino;
  entry.Type = st.st_mode & S_IFMT;
  std::uint8_t attr = entry.HostName[0] == '.' ? AttrHidden : 0;
  std::uint64_t size = 0;
  if (S_ISDIR(st.st_mode)) {
    attr |= AttrDirectory;
    if (st.st_dev != table->Dev) attr |= AttrSystem;
  } else {
    attr |= AttrArchive;
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) attr |= AttrReadOnly;
    size = st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
  }
  entry.Attr = attr;
  entry.Size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
  DosStamp(st.st_mtim, entry.Time, entry.Date);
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
        struct stat st;
        if (fstatat(descriptor, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = IFTODT(st.st_mode);
        statIndex = static_cast<int>(listing.Stats.size());
        listing.Stats.push_back(st);
      }
      if (IsSpecialType(type)) continue;
      listing.Names.push_back(ListedName{std::string(name), d->d_ino, type, statIndex});
    }
  }
}

bool HostNameBefore(const HostTable* table, std::uint32_t a, std::uint32_t b) {
  const std::string& x = table->Entries[a].HostName;
  const std::string& y = table->Entries[b].HostName;
  return x != y ? x < y : a < b;
}

// New entries for `names` (sorted), with their short names, and the order
// again. The listing's names are moved into the entries.
void AddEntries(HostTable* table, Listing& listing, const std::vector<std::size_t>& names) {
  std::vector<std::string> hostNames;
  hostNames.reserve(names.size());
  for (std::size_t i : names) hostNames.push_back(std::move(listing.Names[i].Name));
  std::vector<ShortName> shortNames;
  shortNames.reserve(names.size());
  auto first = static_cast<std::uint32_t>(table->Entries.size());
  AssignShortNames(hostNames, first, table->Names, shortNames);
  for (std::size_t k = 0; k < names.size(); ++k) {
    const ListedName& listed = listing.Names[names[k]];
    HostEntry entry{};
    entry.HostName = std::move(hostNames[k]);
    entry.Short = shortNames[k];
    ToElevenBytes(entry.Short.Text, sizeof entry.Short.Text, entry.Eleven);
    entry.ListedIno = listed.Ino;
    entry.ListedType = listed.Type;
    entry.Child = nullptr;
    table->Entries.push_back(std::move(entry));
    if (listed.StatIndex >= 0) TakeStat(table, table->Entries.back(), listing.Stats[listed.StatIndex]);
    table->Order.push_back(first + static_cast<std::uint32_t>(k));
  }
  entryCount += names.size();
  // The new entries are in order among themselves and come after the old.
  auto added = table->Order.end() - static_cast<std::ptrdiff_t>(names.size());
  std::inplace_merge(table->Order.begin(), added, table->Order.end(),
                     [table](std::uint32_t a, std::uint32_t b) { return HostNameBefore(table, a, b); });
}

// A table from an open directory and its fstat; it keeps the descriptor.
HostTable* NewTable(HostTable* parent, std::uint32_t entry, int descriptor, const struct stat& st) {
  auto* table = new HostTable{};
  table->Parent = parent;
  table->EntryInParent = entry;
  table->Dev = st.st_dev;
  table->Ino = st.st_ino;
  DosStamp(st.st_mtim, table->Time, table->Date);
  table->Descriptor = descriptor;
  withDescriptor.push_back(table);
  lastRead = table;
  ++tableCount;

  Listing listing;
  ReadListing(descriptor, listing);
  std::sort(listing.Names.begin(), listing.Names.end(),
            [](const ListedName& a, const ListedName& b) { return a.Name < b.Name; });
  std::vector<std::size_t> all(listing.Names.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  AddEntries(table, listing, all);
  return table;
}

bool Pinned(const HostTable* table) {
  return table->Kept || table->Searches > 0 || table->Children > 0;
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
  for (HostEntry& entry : table->Entries)
    if (entry.Child != nullptr) DeleteTable(entry.Child);
  if (table->Descriptor >= 0) close(table->Descriptor);
  entryCount -= table->Entries.size();
  --tableCount;
  delete table;
}

// Drops an unused table; its parent may become unused in turn.
void Drop(HostTable* table) {
  Unlink(table);
  CloseDescriptor(table);
  HostTable* parent = table->Parent;
  parent->Entries[table->EntryInParent].Child = nullptr;
  --parent->Children;
  DeleteTable(table);
  Settle(parent);
}

// The table's directory, opened (and kept while searches run in it) when
// needed. A directory that is no longer the one read gives -1.
int Descriptor(HostTable* table) {
  if (table->Descriptor >= 0) return table->Descriptor;
  int descriptor;
  if (table->Parent == nullptr) {
    descriptor = open(table->RootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    int base = Descriptor(table->Parent);
    if (base < 0) return -1;
    const std::string& name = table->Parent->Entries[table->EntryInParent].HostName;
    descriptor = openat(base, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (descriptor < 0) return -1;
  struct stat st;
  if (fstat(descriptor, &st) != 0 || st.st_dev != table->Dev || st.st_ino != table->Ino) {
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
    default:
      return DosAccessDenied;
  }
}

HostTable* ReadRootTable(const std::string& rootPath, int& code) {
  int descriptor = open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (descriptor < 0 || fstat(descriptor, &st) != 0) {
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
  return entry.Stated ? S_ISDIR(entry.Type) : entry.ListedType == DT_DIR;
}

HostTable* ChildTable(HostTable* parent, std::uint32_t index, int& code) {
  HostEntry& entry = parent->Entries[index];
  if (entry.Child != nullptr) {
    Settle(entry.Child);
    return entry.Child;
  }
  int base = Descriptor(parent);
  int descriptor = base < 0 ? -1
                            : openat(base, entry.HostName.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (descriptor < 0 || fstat(descriptor, &st) != 0) {
    code = DirectoryErrorCode(errno);
    if (descriptor >= 0) close(descriptor);
    return nullptr;
  }
  // The directory as it was listed, or none: another one now under its name
  // is not what the name stood for. (A mount point lists the inode beneath it.)
  bool replaced = entry.Stated ? (st.st_dev != entry.Dev || st.st_ino != entry.Ino)
                               : (st.st_dev == parent->Dev && st.st_ino != entry.ListedIno);
  if (replaced) {
    close(descriptor);
    code = DosPathNotFound;
    return nullptr;
  }
  if (!entry.Stated) TakeStat(parent, entry, st);
  HostTable* table = NewTable(parent, index, descriptor, st);
  entry.Child = table;
  ++parent->Children;
  Settle(parent);
  Settle(table);
  return table;
}

void RefreshTable(HostTable* table) {
  if (!table->Stale || table->Searches > 0) return;
  int descriptor = Descriptor(table);
  if (descriptor < 0 || lseek(descriptor, 0, SEEK_SET) != 0) return;
  table->Stale = false;
  Listing listing;
  ReadListing(descriptor, listing);

  std::unordered_map<std::string_view, std::size_t> listed;
  for (std::size_t i = 0; i < listing.Names.size(); ++i) listed.emplace(listing.Names[i].Name, i);
  std::vector<bool> known(listing.Names.size(), false);
  for (HostEntry& entry : table->Entries) {
    if (entry.Gone) continue;
    auto found = listed.find(entry.HostName);
    if (found == listed.end() || listing.Names[found->second].Ino != entry.ListedIno) {
      entry.Gone = true;
    } else {
      known[found->second] = true;
    }
  }
  std::vector<std::size_t> added;
  for (std::size_t i = 0; i < listing.Names.size(); ++i)
    if (!known[i]) added.push_back(i);
  std::sort(added.begin(), added.end(), [&listing](std::size_t a, std::size_t b) {
    return listing.Names[a].Name < listing.Names[b].Name;
  });
  AddEntries(table, listing, added);
}

bool StatEntry(HostTable* table, HostEntry& entry) {
  if (entry.Stated) return true;
  int descriptor = Descriptor(table);
  if (descriptor < 0) return false;
  struct stat st;
  if (fstatat(descriptor, entry.HostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) entry.Gone = true;
    return false;
  }
  if (IsSpecialType(IFTODT(st.st_mode))) {
    entry.Gone = true;
    return false;
  }
  TakeStat(table, entry, st);
  return true;
}

std::uint32_t FindShortName(const HostTable* table, const std::string& name) {
  auto found = table->Names.find(name);
  return found == table->Names.end() ? NoEntry : found->second;
}

std::uint32_t FindHostName(const HostTable* table, const std::string& name) {
  auto at = std::lower_bound(table->Order.begin(), table->Order.end(), name,
                             [table](std::uint32_t index, const std::string& key) {
                               return table->Entries[index].HostName < key;
                             });
  for (; at != table->Order.end() && table->Entries[*at].HostName == name; ++at)
    if (!table->Entries[*at].Gone) return *at;
  return NoEntry;
}

int OpenDirectoryAfresh(const HostTable* table, int& code) {
  std::vector<const HostTable*> chain;
  for (const HostTable* at = table; at != nullptr; at = at->Parent) chain.push_back(at);
  int descriptor = open(chain.back()->RootPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // Levels still to open, component by component.
  std::size_t levels = chain.size() - 1;
  if (descriptor >= 0 && levels > 0) {
    // The whole path below the root in one call that follows no link, where
    // the kernel has it.
    std::string below;
    for (std::size_t i = levels; i > 0; --i) {
      if (!below.empty()) below += '/';
      below += chain[i]->Entries[chain[i - 1]->EntryInParent].HostName;
    }
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    auto next = static_cast<int>(syscall(SYS_openat2, descriptor, below.c_str(), &how, sizeof how));
    if (next >= 0 || (errno != ENOSYS && errno != ENAMETOOLONG && errno != EPERM)) {
      int error = errno;
      close(descriptor);
      errno = error;
      descriptor = next;
      levels = 0;
    }
  }
  for (std::size_t i = levels; i > 0 && descriptor >= 0; --i) {
    const HostTable* child = chain[i - 1];
    const std::string& name = chain[i]->Entries[child->EntryInParent].HostName;
    int next = openat(descriptor, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    close(descriptor);
    errno = error;
    descriptor = next;
  }
  if (descriptor < 0) code = DirectoryErrorCode(errno);
  return descriptor;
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
  for (HostTable* root : roots) DeleteTable(root);
  roots.clear();
  withDescriptor.clear();
  lastRead = nullptr;
  idleOldest = idleNewest = nullptr;
  idleCount = 0;
  tableCount = 0;
  entryCount = 0;
}

TableCounts CountTables() { return TableCounts{tableCount, entryCount, withDescriptor.size()}; }

}  // namespace kolv
