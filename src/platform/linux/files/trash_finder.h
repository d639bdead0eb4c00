#pragma once
// Which trash a file goes to: the one a rename can reach, its files/ on the
// file's mount and device. The home trash first, else the trash of the
// file's mount at its top directory; each found once per run.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/owned_descriptor.h"

namespace kolv {

struct Trash {
  std::string Why;   // when it cannot be used: why, on one line; empty when it can
  std::string Path;  // its host path, holding files/ and info/
  std::string Top;   // the top directory whose trash it is; empty for the home trash
  OwnedDescriptor Files;
  OwnedDescriptor Info;
};

// The mount point of mount `id` and its root within its file system, from
// mountinfo's text (its octal escapes decoded); false when it has no line.
bool MountOf(const std::string& mountinfo, std::uint64_t id, std::string& point, std::string& root);

// The names of a top directory's trash: .Trash and .Trash-N.
bool IsTopTrashName(const std::string& name);
// True when the directory is the root of a mount, or cannot be looked at.
bool IsMountRoot(const std::string& path);

class TrashFinder {
 public:
  // The home trash from XDG_DATA_HOME (where set and absolute) or HOME, read now.
  TrashFinder();

  // The trash serving the file stated (with its mount id), found on first use.
  Trash& For(const struct statx& file);

  // True for the home trash (as it stood when the finder was made).
  bool IsHomeTrash(dev_t dev, ino_t ino) const { return homeKnown_ && dev == homeDev_ && ino == homeIno_; }

 private:
  struct Found {
    std::uint64_t MountId;
    dev_t Dev;
    Trash* Serving;
  };

  Trash& Home();
  std::unique_ptr<Trash> TopTrash(const struct statx& file);
  bool HomeReaches(const struct statx& file) const;

  uid_t user_;
  std::string homeBase_;  // the directory the home trash is in; empty for none
  bool homeKnown_ = false;
  dev_t homeDev_ = 0;
  ino_t homeIno_ = 0;
  std::unique_ptr<Trash> home_;
  std::vector<std::unique_ptr<Trash>> tops_;
  std::vector<Found> found_;
};

}  // namespace kolv
