// The floor of a verified removal: a model that makes exactly the system
// calls a listed file must cost and nothing else. Reading threads list the
// tree (getdents64) and look at every file once on the directory's own
// descriptor (statx, for the identity the check compares), as a read-ahead
// does; then one thread removes in list order, each file checked by a statx
// on its directory's descriptor, renamed there to a private name
// (`.kolv-` and 16 hex digits, renameat2 with RENAME_NOREPLACE), checked
// again under that name, and unlinked: a removal that never takes a file
// renamed onto the name after its check. No screen, no DOS names, no
// tables: what is left above this is the program's own work.
//
//   delete_model ROOT [threads=1] [suffix] [list]
//
// With a suffix only the files whose names end in it (case-blind) are
// listed; with `list` nothing is removed: the floor of the search alone. List order: a directory's files as it gives them, then each of its
// subdirectories in turn.

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int LookFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
constexpr unsigned LookMask = STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID;

struct Listed {
  std::string Name;
  struct statx Seen;
};

struct Directory {
  std::string Path;
  std::vector<Listed> Files;
  std::vector<Directory*> Below;
};

// The directories found and those not yet read, shared by the reading
// threads. A deque keeps every directory where it is as more are added.
struct Walk {
  std::string Suffix;
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<Directory> Found;
  std::vector<Directory*> Unread;
  int Reading = 0;
};

bool Selected(const char* name, const std::string& suffix) {
  const std::size_t length = std::strlen(name);
  return suffix.empty() || (length >= suffix.size() && strcasecmp(name + length - suffix.size(), suffix.c_str()) == 0);
}

// One directory listed, its selected files looked at; the names of its
// subdirectories.
std::vector<std::string> Read(Directory& directory, const std::string& suffix) {
  std::vector<std::string> below;
  const int fd = open(directory.Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return below;
  alignas(struct dirent64) char buffer[1 << 15];
  for (;;) {
    const ssize_t length = getdents64(fd, buffer, sizeof buffer);
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += d->d_reclen;
      if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
      if (d->d_type == DT_DIR) {
        below.emplace_back(d->d_name);
      } else if (Selected(d->d_name, suffix)) {
        Listed file{d->d_name, {}};
        if (statx(fd, d->d_name, LookFlags, LookMask, &file.Seen) == 0 && S_ISREG(file.Seen.stx_mode))
          directory.Files.push_back(std::move(file));
      }
    }
  }
  close(fd);
  return below;
}

// A reading thread: takes a directory not yet read until none is left and
// none is being read (which could find more).
void ReadAhead(Walk& walk) {
  std::unique_lock<std::mutex> lock(walk.Mutex);
  for (;;) {
    walk.Changed.wait(lock, [&] { return !walk.Unread.empty() || walk.Reading == 0; });
    if (walk.Unread.empty()) return;
    Directory* directory = walk.Unread.back();
    walk.Unread.pop_back();
    ++walk.Reading;
    lock.unlock();
    const std::vector<std::string> below = Read(*directory, walk.Suffix);
    lock.lock();
    for (const std::string& name : below) {
      walk.Found.push_back(Directory{directory->Path + '/' + name, {}, {}});
      directory->Below.push_back(&walk.Found.back());
      walk.Unread.push_back(&walk.Found.back());
    }
    --walk.Reading;
    walk.Changed.notify_all();
  }
}

// 64 bits a private name, from a generator seeded once (splitmix64), so
// that a name costs no system call.
std::uint64_t NextBits(std::uint64_t& state) {
  std::uint64_t bits = (state += 0x9E3779B97F4A7C15u);
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  return bits ^ (bits >> 31);
}

bool SameFile(const struct statx& a, const struct statx& b) {
  return a.stx_ino == b.stx_ino && a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor &&
         a.stx_btime.tv_sec == b.stx_btime.tv_sec && a.stx_btime.tv_nsec == b.stx_btime.tv_nsec;
}

// The files of one directory, in list order.
std::size_t RemoveFiles(const Directory& directory, std::uint64_t& random) {
  std::size_t removed = 0;
  const int fd = open(directory.Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  for (const Listed& file : directory.Files) {
    struct statx now;
    if (statx(fd, file.Name.c_str(), LookFlags, LookMask, &now) != 0 || !SameFile(now, file.Seen)) continue;
    char aside[32];
    int moved = -1;
    for (int draw = 0; draw < 16 && moved != 0; ++draw) {
      std::snprintf(aside, sizeof aside, ".kolv-%016llx", static_cast<unsigned long long>(NextBits(random)));
      moved = renameat2(fd, file.Name.c_str(), fd, aside, RENAME_NOREPLACE);
      if (moved != 0 && errno != EEXIST) break;
    }
    if (moved != 0) continue;
    struct statx there;
    if (statx(fd, aside, LookFlags, LookMask, &there) != 0 || !SameFile(there, file.Seen)) {
      renameat2(fd, aside, fd, file.Name.c_str(), RENAME_NOREPLACE);
      continue;
    }
    removed += unlinkat(fd, aside, 0) == 0;
  }
  close(fd);
  return removed;
}

// The files of `directory` and of every directory below it, in list order.
std::size_t Remove(const Directory& directory, std::uint64_t& random) {
  std::size_t removed = directory.Files.empty() ? 0 : RemoveFiles(directory, random);
  for (const Directory* below : directory.Below) removed += Remove(*below, random);
  return removed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: delete_model ROOT [threads] [suffix] [list]\n");
    return 2;
  }
  const int threads = argc > 2 && std::atoi(argv[2]) > 1 ? std::atoi(argv[2]) : 1;
  Walk walk;
  walk.Suffix = argc > 3 ? argv[3] : "";
  walk.Found.push_back(Directory{argv[1], {}, {}});
  walk.Unread.push_back(&walk.Found.back());
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(ReadAhead, std::ref(walk));
  for (std::thread& thread : pool) thread.join();
  if (argc > 4 && std::strcmp(argv[4], "list") == 0) return 0;
  std::uint64_t random = 0;
  if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) random = static_cast<std::uint64_t>(getpid());
  return Remove(walk.Found.front(), random) > 0 ? 0 : 1;
}
