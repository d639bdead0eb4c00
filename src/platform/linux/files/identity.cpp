#include "platform/linux/files/identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>

#include "platform/dos.h"

namespace kolv {
namespace {

constexpr BirthStamp BornMark = BirthStamp{1} << 30;

// A directory's change time moves with every entry made or removed in it, our
// own erases included, so only a birth time tells it from another directory
// made on its inode; without one, device and inode do (the file erased in it
// is still checked by its own change time).
bool SameDirectoryStamp(BirthStamp recorded, BirthStamp now) {
  return recorded == now || ((recorded & BornMark) == 0 && (now & BornMark) == 0);
}

}  // namespace

bool StatxAt(int directory, const char* name, struct statx& st) {
  int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
  return statx(directory, name, flags, STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID, &st) == 0;
}

dev_t DeviceOf(const struct statx& st) { return makedev(st.stx_dev_major, st.stx_dev_minor); }

bool IsEntry(int directory, const char* name, dev_t dev, ino_t ino) {
  struct statx st;
  return statx(directory, name, AT_SYMLINK_NOFOLLOW, STATX_INO, &st) == 0 && st.stx_ino == ino &&
         DeviceOf(st) == dev;
}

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

// As statx says, or by a mount id other than the table's, or where the kernel
// gives neither, by another device. A bind mount of a directory of the same
// file system counts.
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

bool IsTableDirectory(const HostTable* table, const struct statx& st) {
  return DeviceOf(st) == table->Dev && st.stx_ino == table->Ino &&
         SameDirectoryStamp(table->Born, BirthOf(st));
}

void TakeStat(HostTable* table, std::uint32_t index, const struct statx& st, DosTimes& times) {
  HostEntry& entry = table->Entries[index];
  entry.Stated = true;
  entry.Type = IFTODT(st.stx_mode);
  entry.Born = BirthOf(st);
  dev_t dev = DeviceOf(st);
  if (dev != table->Dev || st.stx_ino != entry.Ino) {
    entry.Apart = true;
    ExtraOf(table).Apart.push_back(EntryIdentity{index, dev, st.stx_ino});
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
  times.Stamp(timespec{st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec}, entry.Time, entry.Date);
}

void IdentityOf(const HostTable* table, std::uint32_t index, dev_t& dev, ino_t& ino) {
  dev = table->Dev;
  ino = table->Entries[index].Ino;
  if (!table->Entries[index].Apart) return;
  if (table->Extra == nullptr) return;
  for (const EntryIdentity& apart : table->Extra->Apart)
    if (apart.Entry == index) {
      dev = apart.Dev;
      ino = apart.Ino;
    }
}

RecordedIdentity RecordedOf(const HostTable* table, std::uint32_t index) {
  const HostEntry& entry = table->Entries[index];
  RecordedIdentity recorded{entry.Stated, table->Dev, entry.Ino, entry.ListedType, entry.Born};
  if (entry.Stated) {
    IdentityOf(table, index, recorded.Dev, recorded.Ino);
    recorded.Type = entry.Type;
  }
  return recorded;
}

bool SameIdentity(const RecordedIdentity& recorded, const struct statx& now) {
  unsigned char type = IFTODT(now.stx_mode);
  if (!recorded.Stated) return now.stx_ino == recorded.Ino && type == recorded.Type;
  if (DeviceOf(now) != recorded.Dev || now.stx_ino != recorded.Ino || type != recorded.Type) return false;
  return type == DT_DIR ? SameDirectoryStamp(recorded.Born, BirthOf(now)) : BirthOf(now) == recorded.Born;
}

bool SameEntry(const HostTable* table, std::uint32_t index, const struct statx& now) {
  return SameIdentity(RecordedOf(table, index), now);
}

bool IsSpecialType(unsigned char type) {
  return type == DT_CHR || type == DT_BLK || type == DT_FIFO || type == DT_SOCK;
}

}  // namespace kolv
