#include "platform/linux/files/table_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/backends.h"
#include "platform/dos.h"
#include "platform/linux/files/identity.h"
#include "platform/linux/files/listing.h"
#include "platform/linux/files/short_name_index.h"
#include "platform/linux/files/table_compaction.h"

namespace kolv {
namespace {

// Unused tables kept for a while: the file search of a directory and the
// subdirectory search right after it share one reading.
constexpr std::size_t MaxIdleTables = 64;

bool OutOfDescriptors(int code) { return code == DosTooManyOpenFiles; }

// Where the child table of `entry` is, or would go, among the table's children.
std::vector<std::pair<std::uint32_t, TableHandle>>::iterator ChildAt(HostTable* table,
                                                                     std::uint32_t entry) {
  return std::lower_bound(table->Children.begin(), table->Children.end(), entry,
                          [](const std::pair<std::uint32_t, TableHandle>& child, std::uint32_t key) {
                            return child.first < key;
                          });
}

bool Pinned(const HostTable* table) {
  return table->Kept || table->Searches > 0 || !table->Children.empty();
}

const char* NameInParent(const HostTable* table) {
  return HostNameOf(table->Parent, table->Parent->Entries[table->EntryInParent]);
}

// A descriptor of the directory opened, checked to be the table's: another
// one now at its place is none (path not found).
Opened Checked(const HostTable* table, OwnedDescriptor descriptor) {
  if (!descriptor.IsOpen()) return OpenFailed(errno);
  struct statx st;
  if (!StatxAt(descriptor.Get(), "", st) || !IsTableDirectory(table, st))
    return Opened{OwnedDescriptor(), DosPathNotFound, 0};
  return Opened{std::move(descriptor), DosOk, 0};
}

Opened Checked(const HostTable* table, Opened opened) {
  if (!opened.Descriptor.IsOpen()) return opened;
  return Checked(table, std::move(opened.Descriptor));
}

// The directory now under the entry's name (`st`) is not the one it was
// listed as: another one is not what the name stood for. (A mount point
// lists the inode beneath it.)
bool Replaced(const HostTable* parent, std::uint32_t index, const struct statx& st) {
  const HostEntry& entry = parent->Entries[index];
  return entry.Stated ? !SameEntry(parent, index, st)
                      : !IsMountPoint(parent, st) && DeviceOf(st) == parent->Dev && st.stx_ino != entry.Ino;
}

// Lent by its owner: `kept` once it holds what was opened.
Lent LentBy(const OwnedDescriptor& kept) { return Lent{kept.Get(), DosOk, 0}; }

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

TableStore::~TableStore() {
  DropEraseDirectory();
  for (const TableHandle& root : roots_) Unregister(root.get());
  roots_.clear();
}

void TableStore::Register(HostTable* table) {
  if (table->Serial == 0) table->Serial = ++serials_;
  if (table->Descriptor.IsOpen()) withDescriptor_.push_back(table);
  lastRead_ = table;
  ++tableCount_;
  entryCount_ += table->Entries.size();
}

TableResult TableStore::ReadRoot(const std::string& rootPath) {
  OwnedDescriptor descriptor(open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct statx st;
  if (!descriptor.IsOpen() || !StatxAt(descriptor.Get(), "", st))
    return TableResult{nullptr, DirectoryErrorCode(errno)};
  roots_.push_back(BuildTable(nullptr, 0, std::move(descriptor), st, times_));
  HostTable* table = roots_.back().get();
  Register(table);
  ExtraOf(table).RootPath = rootPath;
  table->Kept = true;
  return TableResult{table, DosOk};
}

TableResult TableStore::Child(HostTable* parent, std::uint32_t index) {
  HostEntry& entry = parent->Entries[index];
  auto child = ChildAt(parent, index);
  if (child != parent->Children.end() && child->first == index) {
    Settle(child->second.get());
    return TableResult{child->second.get(), DosOk};
  }
  AheadTable ahead;
  if (ahead_.Take(parent->Serial, index, ahead)) {
    // Read by path: taken when it is the directory listed (as below).
    if (entry.Stated ? SameEntry(parent, index, ahead.Directory)
                     : DeviceOf(ahead.Directory) == parent->Dev && ahead.Directory.stx_ino == entry.Ino) {
      if (!entry.Stated) TakeStat(parent, index, ahead.Directory, times_);
      return TableResult{Adopt(parent, index, std::move(ahead.Table)), DosOk};
    }
    // Another directory: nothing read below it is wanted either.
    if (ahead.Table->AheadPending) ahead_.Forget(ahead.Table->Serial);
    ahead.Table.reset();
  }
  Lent base = Descriptor(parent);
  if (base.Descriptor < 0) return TableResult{nullptr, base.Code, base.Error};
  const char* name = HostNameOf(parent, entry);
  OwnedDescriptor descriptor(openat(base.Descriptor, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct statx st;
  if (!descriptor.IsOpen() || !StatxAt(descriptor.Get(), "", st)) {
    const int error = errno;
    // A directory that cannot be read is the listed one's failure only while
    // it is still there: one gone, or another one in its place, is neither.
    if (DirectoryErrorCode(error) == DosAccessDenied &&
        (StatxAt(base.Descriptor, name, st) ? Replaced(parent, index, st) : errno == ENOENT))
      return TableResult{nullptr, DosPathNotFound};
    return TableResult{nullptr, DirectoryErrorCode(error), error};
  }
  if (Replaced(parent, index, st)) return TableResult{nullptr, DosPathNotFound};
  if (!entry.Stated) TakeStat(parent, index, st, times_);
  return TableResult{Adopt(parent, index, BuildTable(parent, index, std::move(descriptor), st, times_)),
                     DosOk};
}

// The new table of entry `entry` of `parent` is one of the store's, its parent's to keep.
HostTable* TableStore::Adopt(HostTable* parent, std::uint32_t entry, TableHandle handle) {
  HostTable* table = handle.get();
  table->Parent = parent;
  table->EntryInParent = entry;
  Register(table);
  parent->Children.insert(ChildAt(parent, entry), {entry, std::move(handle)});
  Settle(parent);
  Settle(table);
  if (walking_) ScheduleBelow(table);
  return table;
}

// The subdirectories the walk may enter, for the read-ahead.
void TableStore::ScheduleBelow(HostTable* table) {
  if (table->AheadScheduled || !ahead_.Enabled()) return;
  table->AheadScheduled = true;
  std::vector<const HostTable*> chain;
  for (const HostTable* at = table; at != nullptr; at = at->Parent) chain.push_back(at);
  std::string path = DirectoryPathOf(table);
  std::uint32_t dosLength = 3;
  std::vector<std::uint32_t> order;
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    order.push_back(chain[i - 1]->EntryInParent);
    char name[NameSize];
    ShortNameOf(chain[i]->Entries[chain[i - 1]->EntryInParent], name);
    dosLength += static_cast<std::uint32_t>(std::strlen(name)) + 1;
  }
  std::vector<AheadJob> jobs = JobsBelow(table, path, dosLength, order, filePattern_, fileMask_);
  table->AheadPending = !jobs.empty();
  ahead_.Schedule(std::move(jobs));
}

void TableStore::WalkBelow(HostTable* table) {
  walking_ = true;
  ScheduleBelow(table);
}

void TableStore::LookingFor(const ElevenBytes& pattern, std::uint8_t mask) {
  std::copy(std::begin(pattern), std::end(pattern), std::begin(filePattern_));
  fileMask_ = mask;
}

void TableStore::WalkedBelow(HostTable* table) {
  table->WalkEnded = true;
  if (!table->AheadPending) return;
  table->AheadPending = false;
  ahead_.Forget(table->Serial);
}

int TableStore::Refresh(HostTable* table) {
  if (!table->Stale || table->Searches > 0) return DosOk;
  Lent opened = Descriptor(table);
  if (opened.Descriptor < 0) return OutOfDescriptors(opened.Code) ? opened.Code : DosOk;
  if (lseek(opened.Descriptor, 0, SEEK_SET) != 0) return DosOk;
  table->Stale = false;
  if (table->Compacted) --compactedCount_;
  table->Compacted = false;
  entryCount_ += ReadTableAgain(table, opened.Descriptor, times_);
  return DosOk;
}

std::uint32_t TableStore::Find(HostTable* table, std::string_view name,
                               std::uint32_t (*find)(const HostTable*, std::string_view), int& code) {
  code = DosOk;
  std::uint32_t index = find(table, name);
  if (index != NoEntry || !table->Compacted) return index;
  code = Refresh(table);
  return code == DosOk ? find(table, name) : NoEntry;
}

std::uint32_t TableStore::FindShort(HostTable* table, std::string_view name, int& code) {
  return Find(table, name, FindShortName, code);
}

std::uint32_t TableStore::FindHost(HostTable* table, std::string_view name, int& code) {
  return Find(table, name, FindHostName, code);
}

// Compacted once no search runs in it, the walk is done with it (nothing
// read ahead below it holds its entry numbers) and it stays for the run:
// kept, or on the way to a table that stays.
void TableStore::CompactWhenDone(HostTable* table) {
  if (table->Searches > 0 || !table->WalkEnded || table->AheadPending || table->Compacted) return;
  bool stays = table->Kept || std::any_of(table->Children.begin(), table->Children.end(),
                                          [](const std::pair<std::uint32_t, TableHandle>& child) {
                                            return child.second->Kept || child.second->Compacted;
                                          });
  if (!stays) return;
  // Children nobody uses go now rather than later: their entries go with them.
  std::vector<HostTable*> unused;
  for (const auto& child : table->Children)
    if (child.second->Idle) unused.push_back(child.second.get());
  for (HostTable* child : unused) Drop(child);
  entryCount_ -= CompactTable(table, compactBlocks_, compactionRoom_);
  ++compactedCount_;
}

int TableStore::Stat(HostTable* table, std::uint32_t index, int& error) {
  HostEntry& entry = table->Entries[index];
  if (entry.Stated) return DosOk;
  Lent opened = Descriptor(table);
  if (opened.Descriptor < 0) {
    error = opened.Error;
    if (opened.Code == DosAccessDenied && StillThere(table)) return opened.Code;
    return OutOfDescriptors(opened.Code) ? opened.Code : DosFileNotFound;
  }
  struct statx st;
  if (!StatxAt(opened.Descriptor, HostNameOf(table, entry), st)) {
    if (errno == ENOENT) {
      entry.Gone = true;
      return DosFileNotFound;
    }
    error = errno;
    return DosAccessDenied;
  }
  if (IsSpecialType(IFTODT(st.stx_mode))) {
    entry.Gone = true;
    return DosFileNotFound;
  }
  TakeStat(table, index, st, times_);
  return DosOk;
}

void TableStore::TakeLook(HostTable* table, std::uint32_t index, const struct statx& st) {
  const HostEntry& entry = table->Entries[index];
  if (!entry.Stated && S_ISREG(st.stx_mode) && DeviceOf(st) == table->Dev && st.stx_ino == entry.Ino)
    TakeStat(table, index, st, times_);
}

// For a directory that could not be opened: false when it is gone, or
// another one stands at its place; true while it is the table's, or where
// that cannot be told.
bool TableStore::StillThere(const HostTable* table) {
  if (table->Parent == nullptr) return true;
  Opened parent = OpenAfresh(table->Parent, O_PATH);
  if (!parent.Descriptor.IsOpen()) return parent.Code == DosAccessDenied;
  struct statx st;
  if (!StatxAt(parent.Descriptor.Get(), NameInParent(table), st)) return errno != ENOENT;
  return IsTableDirectory(table, st);
}

// A new descriptor (opened with `flags`: O_RDONLY or O_PATH) of the table's
// directory, every component opened afresh below the drive's root without
// following links. The root's own (O_PATH) is opened once and kept.
Opened TableStore::OpenAfresh(const HostTable* table, int flags) {
  std::vector<const HostTable*> chain;
  for (const HostTable* at = table; at != nullptr; at = at->Parent) chain.push_back(at);
  HostTable* root = const_cast<HostTable*>(chain.back());
  std::size_t levels = chain.size() - 1;
  TableExtra& rootExtra = ExtraOf(root);
  if (levels == 0 || !rootExtra.PathDescriptor.IsOpen()) {
    OwnedDescriptor descriptor(
        open(rootExtra.RootPath.c_str(), (levels == 0 ? flags : O_PATH) | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.IsOpen()) return OpenFailed(errno);
    if (levels == 0) return Opened{std::move(descriptor), DosOk, 0};
    rootExtra.PathDescriptor = std::move(descriptor);
  }
  const int rootDescriptor = rootExtra.PathDescriptor.Get();
  // The whole path below the root in one call that follows no link, where
  // the kernel has it.
  std::string below;
  for (std::size_t i = levels; i > 0; --i) {
    if (!below.empty()) below += '/';
    below += NameInParent(chain[i - 1]);
  }
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  how.resolve = RESOLVE_NO_SYMLINKS;
  OwnedDescriptor descriptor(
      static_cast<int>(syscall(SYS_openat2, rootDescriptor, below.c_str(), &how, sizeof how)));
  if (descriptor.IsOpen()) return Opened{std::move(descriptor), DosOk, 0};
  if (errno != ENOSYS && errno != ENAMETOOLONG && errno != EPERM)
    return OpenFailed(errno);
  // Component by component, each level closed once the next is open.
  for (std::size_t i = levels; i > 0; --i) {
    OwnedDescriptor next(openat(descriptor.IsOpen() ? descriptor.Get() : rootDescriptor,
                                NameInParent(chain[i - 1]),
                                (i == 1 ? flags : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.IsOpen()) return OpenFailed(errno);
    descriptor = std::move(next);
  }
  return Opened{std::move(descriptor), DosOk, 0};
}

// The table's directory, opened (and kept while searches run in it) when
// needed: through its parent's descriptor where that is open, else afresh
// from the drive's root, so that no descriptor of the levels between is
// opened and kept for it.
Lent TableStore::Descriptor(HostTable* table) {
  if (table->Descriptor.IsOpen()) return LentBy(table->Descriptor);
  Opened opened;
  if (table->Parent == nullptr) {
    opened = Checked(table,
                     OwnedDescriptor(open(ExtraOf(table).RootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  } else if (table->Parent->Descriptor.IsOpen()) {
    opened = Checked(table, OwnedDescriptor(openat(table->Parent->Descriptor.Get(), NameInParent(table),
                                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
  } else {
    opened = Checked(table, OpenAfresh(table, O_RDONLY));
  }
  if (!opened.Descriptor.IsOpen()) return NotLent(opened);
  table->Descriptor = std::move(opened.Descriptor);
  withDescriptor_.push_back(table);
  return LentBy(table->Descriptor);
}

Lent TableStore::EraseDirectory(HostTable* table, bool& reused) {
  reused = table == eraseTable_ && eraseDescriptor_.IsOpen();
  if (reused) return LentBy(eraseDescriptor_);
  DropEraseDirectory();
  Opened opened = OpenAfresh(table, O_PATH);
  if (!opened.Descriptor.IsOpen()) return NotLent(opened);
  // Another directory now at the listed one's path holds nothing that was
  // listed, not even a link to a listed file: as for a replaced entry.
  opened = Checked(table, std::move(opened.Descriptor));
  if (!opened.Descriptor.IsOpen())
    return Lent{-1, opened.Code == DosPathNotFound ? DosFileNotFound : opened.Code, opened.Error};
  eraseDescriptor_ = std::move(opened.Descriptor);
  eraseTable_ = table;
  return LentBy(eraseDescriptor_);
}

void TableStore::DropEraseDirectory() {
  eraseDescriptor_.Reset();
  eraseTable_ = nullptr;
}

void TableStore::Unlink(HostTable* table) {
  (table->IdlePrev ? table->IdlePrev->IdleNext : idleOldest_) = table->IdleNext;
  (table->IdleNext ? table->IdleNext->IdlePrev : idleNewest_) = table->IdlePrev;
  table->IdlePrev = table->IdleNext = nullptr;
  table->Idle = false;
  --idleCount_;
}

// Puts an unused table at the new end of the idle list, takes a used one off it.
void TableStore::Settle(HostTable* table) {
  if (table->Idle) Unlink(table);
  if (Pinned(table)) return;
  table->IdlePrev = idleNewest_;
  table->IdleNext = nullptr;
  (idleNewest_ ? idleNewest_->IdleNext : idleOldest_) = table;
  idleNewest_ = table;
  table->Idle = true;
  ++idleCount_;
}

void TableStore::CloseDescriptor(HostTable* table) {
  if (!table->Descriptor.IsOpen()) return;
  table->Descriptor.Reset();
  withDescriptor_.erase(std::find(withDescriptor_.begin(), withDescriptor_.end(), table));
}

// The table and those below it are no longer the store's: nothing here
// points to them once their handle goes, and their descriptors are closed
// with them.
void TableStore::Unregister(HostTable* table) {
  WalkedBelow(table);
  if (table == remembered_) remembered_ = nullptr;
  if (table == lastRead_) lastRead_ = nullptr;
  if (table == eraseTable_) DropEraseDirectory();
  for (const auto& child : table->Children) Unregister(child.second.get());
  CloseDescriptor(table);
  entryCount_ -= table->Entries.size();
  if (table->Compacted) --compactedCount_;
  --tableCount_;
}

// Drops an unused table; its parent may become unused in turn.
void TableStore::Drop(HostTable* table) {
  Unlink(table);
  HostTable* parent = table->Parent;
  auto child = ChildAt(parent, table->EntryInParent);
  Unregister(table);
  TableHandle dropped = std::move(child->second);
  parent->Children.erase(child);
  ahead_.Free(std::move(dropped));
  Settle(parent);
}

void TableStore::AddSearch(HostTable* table) {
  ++table->Searches;
  table->WalkEnded = false;
  Settle(table);
}

void TableStore::RemoveSearch(HostTable* table) {
  --table->Searches;
  CompactWhenDone(table);
  Settle(table);
}

void TableStore::Keep(HostTable* table) {
  if (!table->Kept) {
    // Kept for the run: no room left over for growth.
    if (table->Extra != nullptr) table->Extra->Order.shrink_to_fit();
  }
  table->Kept = true;
  Settle(table);
}

void TableStore::EndWork() {
  for (std::size_t i = withDescriptor_.size(); i > 0; --i) {
    HostTable* table = withDescriptor_[i - 1];
    if (table->Searches == 0 && table != lastRead_) CloseDescriptor(table);
  }
  while (idleCount_ > MaxIdleTables) Drop(idleOldest_);
}

void TableStore::ReleaseDescriptors() {
  // The read-ahead's descriptors too, for good: from here on every
  // directory is read by the walk itself.
  ahead_.Stop();
  for (HostTable* table : withDescriptor_) table->Descriptor.Reset();
  withDescriptor_.clear();
  for (const TableHandle& root : roots_)
    if (root->Extra != nullptr) root->Extra->PathDescriptor.Reset();
  DropEraseDirectory();
}

TableCounts TableStore::Counts() const {
  std::size_t descriptors = withDescriptor_.size() + (eraseDescriptor_.IsOpen() ? 1 : 0);
  for (const TableHandle& root : roots_)
    descriptors += root->Extra != nullptr && root->Extra->PathDescriptor.IsOpen() ? 1 : 0;
  return TableCounts{tableCount_, entryCount_, descriptors, compactedCount_};
}

}  // namespace kolv
