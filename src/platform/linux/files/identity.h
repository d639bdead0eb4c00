#pragma once
// What an entry is: device, inode, type and birth time as one statx that
// follows no link gives them, recorded when it is first looked at and checked
// again before anything is done to it; and what the stat says of its kind
// (attributes, mount points).

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>

#include "platform/linux/files/dos_time.h"
#include "platform/linux/files/host_table.h"

namespace kolv {

// One statx of `name` in `directory` that follows no link (of the directory
// itself when `name` is ""). False with errno set when it fails.
bool StatxAt(int directory, const char* name, struct statx& st);

dev_t DeviceOf(const struct statx& st);

// True when `name` in `directory` is, by device and inode, the entry a
// descriptor or an earlier look gave (a link never followed). Only calls a
// signal handler may make.
bool IsEntry(int directory, const char* name, dev_t dev, ino_t ino);

BirthStamp BirthOf(const struct statx& st);

// True when the directory stated, an entry of `table`, is the root of a mount.
bool IsMountPoint(const HostTable* table, const struct statx& st);

// The table's own identity and mount, from its directory's statx.
void TakeDirectory(HostTable* table, const struct statx& st);

// True when the directory stated is the one the table was read from.
bool IsTableDirectory(const HostTable* table, const struct statx& st);

// Records the entry's stat: attributes, size, time stamp, identity.
void TakeStat(HostTable* table, std::uint32_t entry, const struct statx& st, DosTimes& times);

// The device and inode lstat gave, once stated.
void IdentityOf(const HostTable* table, std::uint32_t entry, dev_t& dev, ino_t& ino);

// What the table recorded of an entry's identity: device, inode, type and
// birth stamp once stated, else the inode and type the listing gave.
struct RecordedIdentity {
  bool Stated;
  dev_t Dev;
  ino_t Ino;
  unsigned char Type;
  BirthStamp Born;
};
RecordedIdentity RecordedOf(const HostTable* table, std::uint32_t entry);

// True when the entry, as stated now into `now`, is still the one recorded.
bool SameIdentity(const RecordedIdentity& recorded, const struct statx& now);
bool SameEntry(const HostTable* table, std::uint32_t entry, const struct statx& now);

// Device nodes, FIFOs and sockets: never shown, never opened.
bool IsSpecialType(unsigned char type);

}  // namespace kolv
