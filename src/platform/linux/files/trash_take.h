#pragma once
// Taking a listed file into its trash, in an order that leaves, whatever
// ends the run, every file in place or in the trash with its info: the info
// reserved and written whole, the file checked, renamed without replacing,
// and the trashed entry checked to be the listed one.

#include <sys/stat.h>

#include <string>

#include "platform/linux/files/erase.h"
#include "platform/linux/files/identity.h"
#include "platform/linux/files/trash_finder.h"
#include "platform/linux/files/trash_names.h"

namespace kolv {

class TrashTaker {
 public:
  // The entry `name` of `directory`, listed as `listed` and stated as `now`
  // (the check of Erase passed), whose host path is `hostPath`: DosOk once
  // it is in the trash; file not found when it turned out not to be the one
  // listed; access denied, with Why, when it cannot be trashed. It is never
  // deleted, and no info of it stays, unless it is in the trash.
  Erased Take(int directory, const char* name, const RecordedIdentity& listed, const struct statx& now,
              const std::string& hostPath);

  // Why the last take failed, on one line; empty when it did not.
  const std::string& Why() const { return why_; }
  // The host path of files/NAME of the last take that succeeded.
  const std::string& To() const { return to_; }

  // True when the entry of `table` is a trash directory (TrashFinder's).
  bool IsTrashDirectory(const HostTable* table, std::uint32_t index) const;
  bool IsTrashPath(const std::string& parentPath, const std::string& name, dev_t dev, ino_t ino) const {
    return finder_.IsHomeTrash(dev, ino) || (IsTopTrashName(name) && IsMountRoot(parentPath));
  }

 private:
  Erased Failed(const std::string& why);

  TrashFinder finder_;
  FreeNames names_;
  std::string why_;
  std::string to_;
};

// For a signal that ends the process: a take in progress finished, its
// file in the trash with its info and its record line, or in place with no
// info. True when a take was in progress (its record line then written or
// not by this). Uses only calls a signal handler may make.
bool FinishTakeOnSignal();

// For tests: a step of a take just done, where a test may act (swap the
// file, end the run by a signal); nullptr for none. Created and Written: the
// info's file made and written; Reserved: the info whole under its name;
// Checked: the file found to be the listed one; Renamed: it is in files/;
// Undoing: another entry found there, about to be renamed back.
enum class TrashStep { Created, Written, Reserved, Checked, Renamed, Undoing };
void SetTrashSeam(void (*seam)(TrashStep));
// For tests: files of no name taken as refused, as on a file system without
// them, so that the info is made by its name.
void SetTrashUnnamedInfoRefused(bool refused);

}  // namespace kolv
