/*
 * Picks the trash for a file by mount, since a rename cannot cross from one mount to another. For
 * keys its answers by mount id and device: it takes the home trash when HomeReaches finds that on
 * the file's mount, else builds one with TopTrash from the mount point MountOf reads out of
 * mountinfo. Both open the trash through OpenTrashComponent and fill its files/ and info/
 * descriptors in OpenFilesAndInfo. A refusal is no exception but a Trash with a non-empty Why, so
 * a caller must look at Why before it uses the descriptors.
 */
#include "platform/linux/files/trash_finder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/linux/files/identity.h"
#include "platform/linux/files/trash_open.h"
#include "platform/shell_quote.h"

namespace kolv {
namespace {

constexpr char Unreachable[] = "no trash a rename can reach";

// The root is a special case, so that "/" and ".Trash" give "/.Trash" and not "//.Trash".
std::string Joined(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// A mountinfo field with its octal escapes (\040 for a blank) decoded.
std::string Decoded(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash without three octal digits after it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
        IsOctal(field[i + 3])) {
      // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank. The three digits are then skipped here
      // and the backslash by the loop's own step.
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// Reads until read gives 0 rather than asking for a size first, as files under /proc report a size
// of 0. A file that cannot be opened gives an empty text, in which MountOf finds no line.
std::string ReadWhole(const char* path) {
  OwnedDescriptor file(open(path, O_RDONLY | O_CLOEXEC));
  std::string text;
  if (!file.IsOpen()) return text;
  char block[8192];
  for (;;) {
    ssize_t got = read(file.Get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
}

// An empty path with AT_EMPTY_PATH looks at the descriptor itself, so the answer is about the
// directory held open, whatever its path leads to by now.
bool StatxOpened(int descriptor, struct statx& st) {
  return statx(descriptor, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &st) == 0;
}

// Two bind mounts of one file system share a device, yet a rename between them fails, so the mount
// ids must agree too. Where the kernel fills in no mount id the answer is false, and no trash is
// taken as reachable.
bool SameMount(const struct statx& a, const struct statx& b) {
  return (a.stx_mask & STATX_MNT_ID) != 0 && (b.stx_mask & STATX_MNT_ID) != 0 && a.stx_mnt_id == b.stx_mnt_id &&
         DeviceOf(a) == DeviceOf(b);
}

// The directory the home trash is in, made where missing only below a
// directory the user owns.
OwnedDescriptor OpenBase(const std::string& base, uid_t user, std::string& why) {
  OwnedDescriptor at(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (at.IsOpen()) return at;
  if (errno != ENOENT) {
    why = ShellQuoted(base) + " cannot be opened: " + std::strerror(errno);
    return at;
  }
  // Walks up to the nearest directory that exists, noting the names passed. With only /home/u
  // there, /home/u/.local/share leaves `existing` at /home/u and `missing` as "share", ".local".
  std::string existing = base;
  std::vector<std::string> missing;
  while (!at.IsOpen()) {
    const std::size_t slash = existing.rfind('/');
    if (slash == std::string::npos || existing == "/") {
      why = ShellQuoted(base) + " cannot be made";
      return at;
    }
    missing.push_back(existing.substr(slash + 1));
    existing = slash == 0 ? "/" : existing.substr(0, slash);
    at = OwnedDescriptor(open(existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.IsOpen() && errno != ENOENT) {
      why = ShellQuoted(existing) + " cannot be opened: " + std::strerror(errno);
      return at;
    }
  }
  // Checked on the open descriptor before anything is made: nothing is created below a directory
  // of another user.
  struct stat st{};
  if (fstat(at.Get(), &st) != 0 || st.st_uid != user) {
    why = ShellQuoted(existing) + " is owned by another user";
    return OwnedDescriptor();
  }
  // Backwards, as the deepest name was noted first: ".local" is made before "share", each on the
  // descriptor of the one before it. A name that someone else has made meanwhile is opened and
  // checked like any other.
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    TrashComponent made = OpenTrashComponent(at.Get(), existing, *name, user, TrashOwner::User, true);
    if (!made.Directory.IsOpen()) {
      why = made.Why;
      return OwnedDescriptor();
    }
    existing = Joined(existing, *name);
    at = std::move(made.Directory);
  }
  return at;
}

// files/ and info/ of a trash opened (made where missing) into `trash`.
void OpenFilesAndInfo(int directory, Trash& trash, uid_t user) {
  TrashComponent files = OpenTrashComponent(directory, trash.Path, "files", user, TrashOwner::Private, true);
  TrashComponent info = files.Directory.IsOpen()
                    ? OpenTrashComponent(directory, trash.Path, "info", user, TrashOwner::Private, true)
                    : TrashComponent{};
  // Sets Why in every case: a success clears what the caller had put there, such as the
  // Unreachable TopTrash starts with. The descriptors are handed over only when both directories
  // opened, so a Trash never holds just one of them.
  trash.Why = !files.Directory.IsOpen() ? files.Why : info.Why;
  if (!trash.Why.empty()) return;
  trash.Files = std::move(files.Directory);
  trash.Info = std::move(info.Directory);
}

}  // namespace

// In "36 35 98:0 / /mnt rw" the id is 36, the root "/" and the point "/mnt". `point` and `root`
// are left untouched when no line matches.
bool MountOf(const std::string& mountinfo, std::uint64_t id, std::string& point, std::string& root) {
  std::size_t line = 0;
  while (line < mountinfo.size()) {
    std::size_t end = mountinfo.find('\n', line);
    if (end == std::string::npos) end = mountinfo.size();
    // id parent major:minor root point ...
    std::string fields[5];
    std::size_t at = line;
    for (std::string& field : fields) {
      // The search may run past this line's end, so the blank is held to `end`; a line with too
      // few fields leaves the rest empty.
      std::size_t blank = mountinfo.find(' ', at);
      if (blank == std::string::npos || blank > end) blank = end;
      field = mountinfo.substr(at, blank - at);
      at = blank < end ? blank + 1 : end;
    }
    char* rest = nullptr;
    const unsigned long long number = std::strtoull(fields[0].c_str(), &rest, 10);
    // The whole field must be a number: an empty one would otherwise read as 0 and match an id of
    // 0.
    if (!fields[0].empty() && *rest == '\0' && number == id) {
      root = Decoded(fields[3]);
      point = Decoded(fields[4]);
      return true;
    }
    line = end + 1;
  }
  return false;
}

TrashFinder::TrashFinder() : user_(geteuid()) {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data != nullptr && data[0] == '/')
    homeBase_ = data;
  else if (home != nullptr && home[0] == '/')
    homeBase_ = std::string(home) + "/.local/share";
  while (homeBase_.size() > 1 && homeBase_.back() == '/') homeBase_.pop_back();
  struct stat st{};
  // stat follows links, so for a home trash that is a link the identity kept is that of the
  // directory it leads to.
  if (!homeBase_.empty() && stat((homeBase_ + "/Trash").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    homeKnown_ = true;
    homeDev_ = st.st_dev;
    homeIno_ = st.st_ino;
  }
}

// The home trash, or while it does not exist its nearest existing ancestor,
// is on the file's mount and device.
bool TrashFinder::HomeReaches(const struct statx& file) const {
  if (homeBase_.empty()) return false;
  std::string path = homeBase_ + "/Trash/files";
  for (;;) {
    struct statx st;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_MNT_ID, &st) == 0) return SameMount(st, file);
    // Not there, or something other than a directory on the way: what is
    // there stands in, so that a home trash that cannot be used is refused
    // rather than passed over.
    const std::size_t slash = path.rfind('/');
    if (path == "/" || slash == std::string::npos) return false;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

// home_ is set before anything is opened, so a failure is kept as well and later files get the
// same Why without another try. For calls this only after HomeReaches, which is false for an empty
// homeBase_.
Trash& TrashFinder::Home() {
  if (home_) return *home_;
  home_ = std::make_unique<Trash>();
  Trash& trash = *home_;
  trash.Path = homeBase_ + "/Trash";
  OwnedDescriptor base = OpenBase(homeBase_, user_, trash.Why);
  if (!base.IsOpen()) return trash;
  struct stat baseStat{};
  const bool baseIsUsers = fstat(base.Get(), &baseStat) == 0 && baseStat.st_uid == user_;
  // Trash is made only in a base the user owns; in another user's base it must already exist.
  TrashComponent opened = OpenTrashComponent(base.Get(), homeBase_, "Trash", user_, TrashOwner::User, baseIsUsers);
  struct stat link{};
  if (!opened.Directory.IsOpen() && fstatat(base.Get(), "Trash", &link, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(link.st_mode)) {
    // A link the user made: its target checked as the trash itself would be.
    if (link.st_uid != user_) {
      trash.Why = ShellQuoted(trash.Path) + " is a link another user made";
      return trash;
    }
    // Opened without O_NOFOLLOW, unlike in OpenTrashComponent, as here the link is meant to be
    // followed. The owner and mode checks then use the opened target, not the path.
    OwnedDescriptor target(openat(base.Get(), "Trash", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st{};
    if (!target.IsOpen() || fstat(target.Get(), &st) != 0) {
      trash.Why = ShellQuoted(trash.Path) + " leads to no directory";
      return trash;
    }
    if (const char* refusal = OwnerRefusal(st, user_, TrashOwner::User)) {
      trash.Why = ShellQuoted(trash.Path) + " leads to a directory that " + refusal;
      return trash;
    }
    opened = TrashComponent{std::move(target), std::string()};
  } else if (!opened.Directory.IsOpen() && !baseIsUsers) {
    trash.Why = ShellQuoted(homeBase_) + " is owned by another user";
    return trash;
  }
  if (!opened.Directory.IsOpen()) {
    trash.Why = opened.Why;
    return trash;
  }
  OpenFilesAndInfo(opened.Directory.Get(), trash, user_);
  return trash;
}

// Every early return before the trash is opened leaves Why at Unreachable.
std::unique_ptr<Trash> TrashFinder::TopTrash(const struct statx& file) {
  auto trash = std::make_unique<Trash>();
  trash->Why = Unreachable;
  std::string point;
  std::string root;
  if ((file.stx_mask & STATX_MNT_ID) == 0 || !MountOf(ReadWhole("/proc/self/mountinfo"), file.stx_mnt_id, point, root))
    return trash;
  // A mount of a directory within its file system (a bind mount) has no top
  // directory of its own that the trash's readers would look in.
  if (root != "/") return trash;
  OwnedDescriptor top(open(point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct statx st;
  // Another mount may lie over the same point, and opening the path would then reach that one;
  // comparing the opened directory with the file catches it.
  if (!top.IsOpen() || !StatxOpened(top.Get(), st) || !SameMount(st, file)) return trash;
  // Refuses only when the kernel reports this attribute and says the directory is no mount root;
  // where it does not report it, the checks above decide.
  if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0)
    return trash;
  trash->Top = point;
  const std::string uid = std::to_string(user_);
  // The shared .Trash, where root made it with the sticky bit; else the user's own.
  TrashComponent shared = OpenTrashComponent(top.Get(), point, ".Trash", user_, TrashOwner::RootSticky, false);
  if (shared.Directory.IsOpen()) {
    const std::string sharedPath = Joined(point, ".Trash");
    TrashComponent own = OpenTrashComponent(shared.Directory.Get(), sharedPath, uid, user_, TrashOwner::User, true);
    if (own.Directory.IsOpen()) {
      trash->Path = Joined(sharedPath, uid);
      OpenFilesAndInfo(own.Directory.Get(), *trash, user_);
      // When files/ or info/ was refused in the shared trash, the user's own is tried next, and
      // Path and Why are written anew.
      if (trash->Why.empty()) return trash;
    }
  }
  trash->Path = Joined(point, ".Trash-" + uid);
  TrashComponent own = OpenTrashComponent(top.Get(), point, ".Trash-" + uid, user_, TrashOwner::User, true);
  if (!own.Directory.IsOpen()) {
    trash->Why = own.Why;
    return trash;
  }
  OpenFilesAndInfo(own.Directory.Get(), *trash, user_);
  return trash;
}

// The reference stays valid as long as the finder: tops_ holds pointers, so its growth moves no
// Trash.
Trash& TrashFinder::For(const struct statx& file) {
  const dev_t dev = DeviceOf(file);
  for (const Found& found : found_)
    if (found.MountId == file.stx_mnt_id && found.Dev == dev) return *found.Serving;
  Trash* serving = nullptr;
  if (HomeReaches(file)) {
    serving = &Home();
  } else {
    tops_.push_back(TopTrash(file));
    serving = tops_.back().get();
  }
  // Whatever was opened, its files/ must be where a rename of the file goes.
  struct statx files;
  // files/ may itself be a mount point, or the trash a link to another mount. The refusal goes
  // into a new Trash, so that a home trash found unfit for this file is not spoiled for others.
  if (serving->Why.empty() && (!StatxOpened(serving->Files.Get(), files) || !SameMount(files, file))) {
    tops_.push_back(std::make_unique<Trash>());
    serving = tops_.back().get();
    serving->Why = Unreachable;
  }
  // Refusals are remembered too, so a mount without a usable trash is examined once.
  found_.push_back(Found{file.stx_mnt_id, dev, serving});
  return *serving;
}

bool IsTopTrashName(const std::string& name) {
  if (name == ".Trash") return true;
  // ".Trash-1000" passes; ".Trash-" with nothing after it and ".Trash-old" do not.
  if (name.compare(0, 7, ".Trash-") != 0 || name.size() == 7) return false;
  return name.find_first_not_of("0123456789", 7) == std::string::npos;
}

// One that cannot be looked at is taken for a top directory.
bool IsMountRoot(const std::string& path) {
  struct statx st;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) != 0) return true;
  // Where the kernel does not report the attribute, the directory counts as a mount root too.
  return (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0 || (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

}  // namespace kolv
