// The floor of a verified removal: a model that makes exactly the system
// calls a listed file must cost and nothing else. It lists the tree
// (getdents64), looks at every file once (statx, for the identity the check
// compares), then removes in list order, each file checked by a statx on its
// directory's descriptor, renamed there to a private name (renameat2 with
// RENAME_NOREPLACE), checked again under that name, and unlinked: a removal
// that never takes a file renamed onto the name after its check. No screen,
// no DOS names, no tables: what is left above this is the program's own work.
//
//   delete_model ROOT [threads] [suffix]
//
// With threads above 1 the listing's statx calls run on that many threads
// (directories dealt out round the clock), as a read-ahead does; the
// removals stay on one thread in list order. With a suffix only the files
// whose names end in it (case-blind) are listed.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Listed {
  std::string Name;
  struct statx Seen;
};

struct Directory {
  std::string Path;
  std::vector<Listed> Files;
};

bool Selected(const char* name, const std::string& suffix) {
  const std::size_t length = std::strlen(name);
  return suffix.empty() || (length >= suffix.size() && strcasecmp(name + length - suffix.size(), suffix.c_str()) == 0);
}

// Every directory below `path`, depth first, with its file names (no stat).
void List(const std::string& path, const std::string& suffix, std::vector<Directory>& out) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  std::size_t self = out.size();
  out.push_back(Directory{path, {}});
  std::vector<std::string> subdirectories;
  alignas(struct dirent64) char buffer[1 << 15];
  for (;;) {
    ssize_t length = getdents64(fd, buffer, sizeof buffer);
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += d->d_reclen;
      if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
      if (d->d_type == DT_DIR)
        subdirectories.emplace_back(d->d_name);
      else if (Selected(d->d_name, suffix))
        out[self].Files.push_back(Listed{d->d_name, {}});
    }
  }
  close(fd);
  for (const std::string& name : subdirectories) List(path + '/' + name, suffix, out);
}

void LookAt(std::vector<Directory>& directories, std::size_t from, std::size_t step) {
  for (std::size_t i = from; i < directories.size(); i += step) {
    int fd = open(directories[i].Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    for (Listed& file : directories[i].Files)
      statx(fd, file.Name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &file.Seen);
    close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: delete_model ROOT [threads] [suffix]\n");
    return 2;
  }
  int threads = argc > 2 ? std::atoi(argv[2]) : 1;
  const std::string suffix = argc > 3 ? argv[3] : "";
  std::vector<Directory> directories;
  List(argv[1], suffix, directories);
  if (threads <= 1) {
    LookAt(directories, 0, 1);
  } else {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
      pool.emplace_back(LookAt, std::ref(directories), static_cast<std::size_t>(t),
                        static_cast<std::size_t>(threads));
    for (std::thread& thread : pool) thread.join();
  }
  std::size_t deleted = 0;
  for (const Directory& directory : directories) {
    if (directory.Files.empty()) continue;
    int fd = open(directory.Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    for (const Listed& file : directory.Files) {
      struct statx now;
      if (statx(fd, file.Name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &now) != 0)
        continue;
      if (now.stx_ino != file.Seen.stx_ino || now.stx_btime.tv_sec != file.Seen.stx_btime.tv_sec ||
          now.stx_btime.tv_nsec != file.Seen.stx_btime.tv_nsec)
        continue;
      char aside[32];
      std::snprintf(aside, sizeof aside, ".kolv-%016llx",
                    static_cast<unsigned long long>(file.Seen.stx_ino * 0x9E3779B97F4A7C15ull));
      if (renameat2(fd, file.Name.c_str(), fd, aside, RENAME_NOREPLACE) != 0) continue;
      struct statx moved;
      if (statx(fd, aside, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &moved) != 0 ||
          moved.stx_ino != file.Seen.stx_ino || moved.stx_btime.tv_sec != file.Seen.stx_btime.tv_sec ||
          moved.stx_btime.tv_nsec != file.Seen.stx_btime.tv_nsec) {
        renameat2(fd, aside, fd, file.Name.c_str(), RENAME_NOREPLACE);
        continue;
      }
      if (unlinkat(fd, aside, 0) == 0) ++deleted;
    }
    close(fd);
  }
  return deleted > 0 ? 0 : 1;
}
