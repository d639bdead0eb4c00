#include "platform/linux/files/erase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backends.h"
#include "platform/linux/files/identity.h"
#include "platform/linux/files/private_name.h"
#include "platform/linux/files/trash_take.h"
#include "platform/linux/host_record.h"
#include "platform/record.h"

namespace kolv {
namespace {

// A failed call's: its error number as a DOS error code, and as itself.
Erased EraseFailed(int error, bool directoryPresent) {
  if (error == ENOENT) return Erased{directoryPresent ? DosFileNotFound : DosPathNotFound, error};
  return Erased{DirectoryErrorCode(error), error};
}

// A rename refused as an unlink would be refused (permissions, a read-only
// file system) is that refusal; any other says that the file system cannot
// rename here, and the file is kept: unlinked unchecked, it could be another.
Erased RenameRefused(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return EraseFailed(error, true);
    default:
      return Erased{DosAccessDenied, error, true};
  }
}

// The entry, checked to be the listed one, moved to its private name,
// checked there, and only there unlinked.
Erased RemoveAside(int descriptor, const char* name, const RecordedIdentity& listed, const struct statx& now,
                   const std::string& hostPath) {
  PrivateMove aside;
  switch (aside.Start(descriptor, name, listed, now)) {
    case PrivateMove::Checked:
      break;
    case PrivateMove::NotListed:
    case PrivateMove::Gone:
      return Erased{DosFileNotFound, 0};
    case PrivateMove::Kept:
      RecordKeptAside(PrivatePathBeside(hostPath, aside.Private()));
      return Erased{DosFileNotFound, 0};
    case PrivateMove::Refused:
      return RenameRefused(aside.Error());
    case PrivateMove::Failed:
      return EraseFailed(aside.Error(), true);
  }
  const int error = aside.Unlink();
  if (error == 0) return Erased{DosOk, 0};
  aside.PutBack();
  return EraseFailed(error, true);
}

// Removes the entry through a descriptor of its directory when it is still
// the one that was listed under its name.
Erased EraseThrough(int descriptor, const HostTable* table, std::uint32_t index, CopyingRenames& copying,
                    TrashTaker* trash) {
  const HostEntry& entry = table->Entries[index];
  const char* name = HostNameOf(table, entry);
  // Checked on the descriptor the removal goes through: a check made
  // through another opening of the directory would leave a gap in which
  // another file could take the listed one's place.
  struct statx st;
  if (!StatxAt(descriptor, name, st)) return EraseFailed(errno, true);
  if (!SameEntry(table, index, st)) return Erased{DosFileNotFound, 0};
  if (S_ISDIR(st.stx_mode) || (S_ISREG(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0))
    return Erased{DosAccessDenied, 0};
  if (trash != nullptr) return trash->Take(descriptor, name, RecordedOf(table, index), st, HostPathOf(table, index));
  if (!copying.In(descriptor, table->Dev))
    return RemoveAside(descriptor, name, RecordedOf(table, index), st, HostPathOf(table, index));
  // A rename would copy the file: checked back to back with the unlink.
  if (unlinkat(descriptor, name, 0) == 0) return Erased{DosOk, 0};
  int error = errno;
  struct stat directory;
  bool present = fstat(descriptor, &directory) == 0 && directory.st_nlink > 0;
  return EraseFailed(error, present);
}

}  // namespace

Erased EraseEntry(TableStore& tables, HostTable* table, std::uint32_t index, CopyingRenames& copying,
                  TrashTaker* trash) {
  bool reused = false;
  Lent directory = tables.EraseDirectory(table, reused);
  if (directory.Descriptor < 0) return Erased{directory.Code, directory.Error};
  Erased erased = EraseThrough(directory.Descriptor, table, index, copying, trash);
  if (erased.Code != DosOk && reused) {
    // The directory kept from the last erase may not be where its path leads
    // now: what failed there is tried again on the path, checked afresh.
    tables.DropEraseDirectory();
    directory = tables.EraseDirectory(table, reused);
    if (directory.Descriptor < 0) return Erased{directory.Code, directory.Error};
    erased = EraseThrough(directory.Descriptor, table, index, copying, trash);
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
