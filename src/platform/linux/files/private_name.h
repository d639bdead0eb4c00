#pragma once
// Removing a listed entry and no other: the entry moved, on its directory's
// kept descriptor, to a private name in that directory, checked there to be
// the entry listed, and only then unlinked (or linked elsewhere first). A
// check and an unlink of the name would take whatever was renamed onto the
// name between the two. The step a removal is at is kept where a signal
// handler can finish it.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/files/identity.h"
#include "platform/linux/owned_descriptor.h"

namespace kolv {

// ".kolv-" and 64 random bits in hex: a name no other program makes.
constexpr std::size_t PrivateNameSize = 6 + 16 + 1;

// The host path of `privateName` beside the file at `hostPath`.
std::string PrivatePathBeside(const std::string& hostPath, const char* privateName);

// Whether a rename in a directory copies the file it moves: overlayfs copies
// a file of a lower layer up whole (a 200 MB file is 200 MB written). Asked
// of the host once per device.
class CopyingRenames {
 public:
  bool In(int directory, dev_t dev);

 private:
  bool known_ = false;
  dev_t dev_ = 0;
  bool copies_ = false;
};

// renameat2 with RENAME_NOREPLACE (EINVAL where the file system has no
// such flag).
int RenameNoReplace(int fromDirectory, const char* from, int toDirectory, const char* to);

// One entry's way through its private name. One at a time: the step it is at
// is the process's, for the signal handler.
class PrivateMove {
 public:
  enum Outcome {
    Checked,    // the listed entry is under its private name
    NotListed,  // another entry had its name: left under that name again
    Kept,       // another entry had its name and could not go back: under its private name
    Gone,       // nothing under the name
    Refused,    // it could not be renamed (Error())
    Failed,     // it could not be looked at (Error())
  };

  // The entry `name` of `directory`, listed as `listed` and just checked to
  // be that entry as `now`, moved to its private name and checked there.
  Outcome Start(int directory, const char* name, const RecordedIdentity& listed, const struct statx& now);

  // After Checked: the entry linked as `to` in `toDirectory` as well; 0, or
  // the error (its private name then stands).
  int LinkTo(int toDirectory, const char* to);
  // After Checked (and LinkTo): its private name unlinked; 0, or the error.
  int Unlink();
  // After Checked, for an entry that must stay: back under its name, never
  // replacing another. False when it stays under its private name.
  bool PutBack();

  const char* Private() const { return private_; }
  int Error() const { return error_; }

 private:
  Outcome Back();

  int directory_ = -1;
  char private_[PrivateNameSize] = {};
  int error_ = 0;
  OwnedDescriptor pinned_;  // where the file system keeps no birth time
};

// For a signal that ends the process: a removal in progress finished from
// its step. A checked entry is unlinked (or, when the trash's link stands,
// its private name) and its record line written; an unchecked one goes back
// under its name. True when a removal was in progress. Only calls a signal
// handler may make.
bool FinishRemovalOnSignal();

// For tests: a step of a removal just done, where a test may act (with the
// entry's own name); what the host refuses; the random bits of the private
// names. Zero values for the host as it is.
//   Looked      checked under its name, not held by a descriptor yet
//   Checked     checked (and held) under its name, not renamed yet
//   Renamed     under its private name, not checked there yet
//   Mismatched  not the listed entry, not renamed back yet
//   Verified    checked under its private name, not unlinked (or linked) yet
//   Linked      linked into the trash, its private name not unlinked yet
//   Unlinked    its private name unlinked
enum class RemovalStep { Looked, Checked, Renamed, Mismatched, Verified, Linked, Unlinked };
struct RemovalSeam {
  void (*Step)(RemovalStep step, const char* name) = nullptr;
  std::uint64_t (*Random)() = nullptr;
  bool RefuseFlag = false;    // renameat2's RENAME_NOREPLACE: EINVAL
  bool RefuseRename = false;  // every rename: EPERM
  bool RefuseLink = false;    // every link: EPERM
};
void SetRemovalSeam(const RemovalSeam& seam);

}  // namespace kolv
