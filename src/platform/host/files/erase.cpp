#include "platform/host/files/erase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backends.h"
#include "platform/host/files/identity.h"

namespace kolv {
namespace {

int EraseErrorCode(int error, bool directoryPresent) {
  if (error == ENOENT) return directoryPresent ? DosFileNotFound : DosPathNotFound;
  return DirectoryErrorCode(error);
}

// Removes the entry through a descriptor of its directory when it is still
// the one that was listed under its name.
int EraseThrough(int descriptor, const HostTable* table, std::uint32_t index, Verdict ahead) {
  const HostEntry& entry = table->Entries[index];
  const char* name = HostNameOf(table, entry);
  if (ahead == Verdict::NotTheListed) return DosFileNotFound;
  if (ahead == Verdict::Refused) return DosAccessDenied;
  if (ahead == Verdict::Unknown) {
    struct statx st;
    if (!StatxAt(descriptor, name, st)) return EraseErrorCode(errno, true);
    if (!SameEntry(table, index, st)) return DosFileNotFound;
    if (S_ISDIR(st.stx_mode) || (S_ISREG(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0))
      return DosAccessDenied;
  }
  if (unlinkat(descriptor, name, 0) == 0) return DosOk;
  int error = errno;
  struct stat directory;
  bool present = fstat(descriptor, &directory) == 0 && directory.st_nlink > 0;
  return EraseErrorCode(error, present);
}

}  // namespace

int EraseEntry(TableStore& tables, HostTable* table, std::uint32_t index, Verdict ahead) {
  bool reused = false;
  Opened directory = tables.EraseDirectory(table, reused);
  if (directory.Descriptor < 0) return directory.Code;
  int code = EraseThrough(directory.Descriptor, table, index, ahead);
  if (code != DosOk && reused) {
    // The directory kept from the last erase may not be where its path leads
    // now: what failed there is tried again on the path, checked afresh.
    tables.DropEraseDirectory();
    directory = tables.EraseDirectory(table, reused);
    if (directory.Descriptor < 0) return directory.Code;
    code = EraseThrough(directory.Descriptor, table, index, Verdict::Unknown);
  }
  // Erased, or not what was listed any more: the name stays taken, and the
  // directory is read again before it is searched again.
  if (code == DosOk || code == DosFileNotFound) {
    table->Entries[index].Gone = true;
    table->Stale = true;
    tables.Keep(table);
  }
  return code;
}

}  // namespace kolv
