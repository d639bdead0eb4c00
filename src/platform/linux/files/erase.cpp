#include "platform/linux/files/erase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backends.h"
#include "platform/linux/files/identity.h"
#include "platform/linux/files/trash_take.h"
#include "platform/linux/host_record.h"

namespace kolv {
namespace {

// A failed call's: its error number as a DOS error code, and as itself.
Erased EraseFailed(int error, bool directoryPresent) {
  if (error == ENOENT) return Erased{directoryPresent ? DosFileNotFound : DosPathNotFound, error};
  return Erased{DirectoryErrorCode(error), error};
}

// Removes the entry through a descriptor of its directory when it is still
// the one that was listed under its name.
Erased EraseThrough(int descriptor, const HostTable* table, std::uint32_t index, TrashTaker* trash) {
  const HostEntry& entry = table->Entries[index];
  const char* name = HostNameOf(table, entry);
  // Checked back to back with the unlink, on the same descriptor: a check
  // made earlier, or through another opening of the directory, would leave a
  // gap in which another file could take the listed one's place.
  struct statx st;
  if (!StatxAt(descriptor, name, st)) return EraseFailed(errno, true);
  if (!SameEntry(table, index, st)) return Erased{DosFileNotFound, 0};
  if (S_ISDIR(st.stx_mode) || (S_ISREG(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0))
    return Erased{DosAccessDenied, 0};
  if (trash != nullptr) return trash->Take(descriptor, name, RecordedOf(table, index), st, HostPathOf(table, index));
  if (unlinkat(descriptor, name, 0) == 0) return Erased{DosOk, 0};
  int error = errno;
  struct stat directory;
  bool present = fstat(descriptor, &directory) == 0 && directory.st_nlink > 0;
  return EraseFailed(error, present);
}

}  // namespace

Erased EraseEntry(TableStore& tables, HostTable* table, std::uint32_t index, TrashTaker* trash) {
  bool reused = false;
  Lent directory = tables.EraseDirectory(table, reused);
  if (directory.Descriptor < 0) return Erased{directory.Code, directory.Error};
  Erased erased = EraseThrough(directory.Descriptor, table, index, trash);
  if (erased.Code != DosOk && reused) {
    // The directory kept from the last erase may not be where its path leads
    // now: what failed there is tried again on the path, checked afresh.
    tables.DropEraseDirectory();
    directory = tables.EraseDirectory(table, reused);
    if (directory.Descriptor < 0) return Erased{directory.Code, directory.Error};
    erased = EraseThrough(directory.Descriptor, table, index, trash);
  }
  // Erased, or not what was listed any more: the name stays taken, and the
  // directory is read again before it is searched again.
  if (erased.Code == DosOk || erased.Code == DosFileNotFound) {
    table->Entries[index].Gone = true;
    table->Entries[index].InUse = true;
    table->Stale = true;
    tables.Keep(table);
  }
  return erased;
}

}  // namespace kolv
