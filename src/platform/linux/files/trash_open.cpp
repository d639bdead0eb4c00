#include "platform/linux/files/trash_open.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/shell_quote.h"

namespace kolv {
namespace {

constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

TrashComponent Refused(const std::string& path, const std::string& words) {
  return TrashComponent{OwnedDescriptor(), ShellQuoted(path) + " " + words};
}

}  // namespace

const char* OwnerRefusal(const struct stat& st, uid_t user, TrashOwner owner) {
  switch (owner) {
    case TrashOwner::RootSticky:
      return st.st_uid != 0 || (st.st_mode & S_ISVTX) == 0 ? "is not root's with the sticky bit" : nullptr;
    case TrashOwner::User:
    case TrashOwner::Private: {
      if (st.st_uid != user) return "is owned by another user";
      // A trash as the trash tools make it under umask 022 stays usable; what
      // is in it is private, for a file moved there must not become readable.
      const mode_t closed = owner == TrashOwner::User ? (S_IWGRP | S_IWOTH) : (S_IRWXG | S_IRWXO);
      return (st.st_mode & closed) != 0 ? "is open to other users" : nullptr;
    }
    case TrashOwner::Anyone:
      break;
  }
  return nullptr;
}

TrashComponent OpenTrashComponent(int parent, const std::string& parentPath, const std::string& name,
                          uid_t user, TrashOwner owner, bool create) {
  const std::string path = parentPath == "/" ? "/" + name : parentPath + "/" + name;
  OwnedDescriptor opened(openat(parent, name.c_str(), DirectoryFlags));
  if (!opened.IsOpen() && errno == ENOENT && create) {
    if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
      return Refused(path, std::string("cannot be made: ") + std::strerror(errno));
    opened = OwnedDescriptor(openat(parent, name.c_str(), DirectoryFlags));
  }
  if (!opened.IsOpen()) {
    // A link fails with ELOOP or ENOTDIR (O_DIRECTORY first), anything
    // else that is no directory with ENOTDIR.
    if (errno == ELOOP || errno == ENOTDIR) {
      struct stat entry{};
      const bool link = fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
      return Refused(path, link ? "is a symbolic link" : "is not a directory");
    }
    return Refused(path, std::string("cannot be opened: ") + std::strerror(errno));
  }
  struct stat st{};
  if (fstat(opened.Get(), &st) != 0) return Refused(path, std::string("cannot be looked at: ") + std::strerror(errno));
  if (const char* refusal = OwnerRefusal(st, user, owner)) return Refused(path, refusal);
  return TrashComponent{std::move(opened), std::string()};
}

}  // namespace kolv
