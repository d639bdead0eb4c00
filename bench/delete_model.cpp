// The floor of a verified delete: a model that makes exactly the system calls
// a listed file must cost and nothing else. It lists the tree (getdents64),
// looks at every file once (statx, for the identity the check compares),
// then deletes in list order, each file checked by a statx on its
// directory's descriptor right before the unlinkat there. No screen, no DOS
// names, no tables: what is left above this is the program's own work.
//
//   delete_model ROOT [threads]
//
// With threads above 1 the listing's statx calls run on that many threads
// (directories dealt out round the clock), as a read-ahead would; the checks
// and unlinks stay on one thread in list order.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Every directory below `path`, depth first, with its file names (no stat).
void List(const std::string& path, std::vector<Directory>& out) {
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
      else
        out[self].Files.push_back(Listed{d->d_name, {}});
    }
  }
  close(fd);
  for (const std::string& name : subdirectories) List(path + '/' + name, out);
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
    std::fprintf(stderr, "usage: delete_model ROOT [threads]\n");
    return 2;
  }
  int threads = argc > 2 ? std::atoi(argv[2]) : 1;
  std::vector<Directory> directories;
  List(argv[1], directories);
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
      if (unlinkat(fd, file.Name.c_str(), 0) == 0) ++deleted;
    }
    close(fd);
  }
  return deleted > 0 ? 0 : 1;
}
