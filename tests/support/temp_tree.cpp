/*
 * Builds and tears down a real directory tree through POSIX calls. The constructor gets a fresh
 * root from mkdtemp; methods that add an entry make its missing parents first, and failures there
 * are thrown by Fail. Removal goes through one recursive function, used by the destructor, by
 * Remove and for the leftovers of Recreate. The free functions at the end take plain host paths
 * and signal failure through their return value instead of throwing.
 */
#include "support/temp_tree.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kolv {
namespace {

// The message takes its reason from errno, so call this straight after the failing call, or set
// errno first as AddSocket does.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error("TempTree: " + what + " " + path + ": " + std::strerror(errno));
}

// Removes the entry, never following a link; directories are made writable
// and searchable first, so read-only ones go as well.
void RemoveAll(const std::string& path) {
  struct stat st;
  // A path that names nothing is left alone, so removing an entry twice does no harm.
  if (lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlink(path.c_str());
    return;
  }
  chmod(path.c_str(), 0700);
  // The names are collected and the directory closed before descending: entries are not removed
  // while it is being read, and no descriptor stays open per level.
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* d = readdir(dir)) {
      std::string name = d->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  for (const std::string& name : names) RemoveAll(path + "/" + name);
  // rmdir takes only an empty directory, hence the children first. Results are not checked: an
  // entry that cannot be removed stays, and so do the directories above it.
  rmdir(path.c_str());
}

}  // namespace

TempTree::TempTree(Place place) {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp needs the six X at the very end. An empty TMPDIR counts as unset.
  std::string pattern =
      place == Place::DosNamedInTmp
          ? "/tmp/kvXXXXXX"
          : std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kolv-XXXXXX";
  // mkdtemp writes the chosen name over the X, so it gets a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) Fail("cannot make", pattern);
  root_ = name.data();
}

TempTree::~TempTree() { RemoveAll(root_); }

std::string TempTree::Path(const std::string& relative) const { return root_ + "/" + relative; }

void TempTree::MakeParents(const std::string& relative) {
  // Makes each prefix that ends before a slash, outermost first: "a/b/c.txt" gives "a", then
  // "a/b". The last component is left to the caller, and a parent that already exists is accepted.
  for (std::size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1)) {
    std::string parent = Path(relative.substr(0, slash));
    if (mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) Fail("cannot make", parent);
  }
}

void TempTree::AddDirectory(const std::string& relative) {
  MakeParents(relative);
  if (mkdir(Path(relative).c_str(), 0755) != 0 && errno != EEXIST) Fail("cannot make", Path(relative));
}

void TempTree::AddFile(const std::string& relative, const std::string& contents) {
  MakeParents(relative);
  // An existing file of that name is emptied first, so adding it again replaces its contents.
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) Fail("cannot write", Path(relative));
}

std::vector<std::string> TempTree::AddNumberedFiles(int count, const char* format,
                                                    const std::string& contents) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[64];
    // Names are cut at 63 characters; a format that yields the same name twice overwrites the
    // earlier file.
    std::snprintf(name, sizeof name, format, i);
    AddFile(name, contents);
    names.push_back(name);
  }
  return names;
}

void TempTree::AddSymlink(const std::string& relative, const std::string& target) {
  MakeParents(relative);
  if (symlink(target.c_str(), Path(relative).c_str()) != 0) Fail("cannot link", Path(relative));
}

void TempTree::AddFifo(const std::string& relative) {
  MakeParents(relative);
  if (mkfifo(Path(relative).c_str(), 0644) != 0) Fail("cannot make FIFO", Path(relative));
}

void TempTree::AddSocket(const std::string& relative) {
  MakeParents(relative);
  std::string path = Path(relative);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit with its terminator, so a length equal to the array is already too long. No
  // system call has failed here, so errno is set by hand for Fail.
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    Fail("cannot bind", path);
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) Fail("cannot open socket for", path);
  // bind makes the socket's entry in the file system, and that entry outlives the descriptor
  // closed next.
  int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  close(fd);
  if (bound != 0) Fail("cannot bind", path);
}

void TempTree::MakeReadOnly(const std::string& relative) {
  struct stat st;
  if (lstat(Path(relative).c_str(), &st) != 0) Fail("cannot see", Path(relative));
  // The mask keeps the read, execute and special bits: 0644 becomes 0444, 0755 becomes 0555.
  if (chmod(Path(relative).c_str(), st.st_mode & 07555) != 0) Fail("cannot change", Path(relative));
}

void TempTree::Remove(const std::string& relative) { RemoveAll(Path(relative)); }

bool TempTree::RecreateOnItsInode(const std::string& relative, const std::string& contents) {
  return Recreate(relative, false, contents);
}

bool TempTree::RecreateDirectoryOnItsInode(const std::string& relative) {
  return Recreate(relative, true, "");
}

bool TempTree::Recreate(const std::string& relative, bool directory, const std::string& contents) {
  const std::string path = Path(relative);
  struct stat old;
  if (lstat(path.c_str(), &old) != 0) Fail("cannot stat", path);
  // Inside the tree, so that rename can move misses here with their inodes. Made before the old
  // entry goes, or this directory itself could take the inode just freed.
  const std::string misses = Path(".inode-misses");
  if (mkdir(misses.c_str(), 0755) != 0 && errno != EEXIST) Fail("cannot make", misses);
  if ((directory ? rmdir(path.c_str()) : unlink(path.c_str())) != 0) Fail("cannot remove", path);
  bool reused = false;
  for (int attempt = 0;; ++attempt) {
    if (directory) {
      if (mkdir(path.c_str(), 0755) != 0) Fail("cannot make", path);
    } else {
      AddFile(relative, contents);
    }
    struct stat now;
    if (lstat(path.c_str(), &now) != 0) Fail("cannot stat", path);
    reused = now.st_ino == old.st_ino;
    // Up to 2001 tries, numbered 0 to 2000. The loop ends before the rename, so the last entry
    // made stays at `path` whether or not it has the old inode.
    if (reused || attempt == 2000) break;
    // Kept, so that its inode is not handed out again.
    const std::string miss = misses + "/" + std::to_string(attempt);
    if (rename(path.c_str(), miss.c_str()) != 0) Fail("cannot move", path);
  }
  // Only now may the inodes of the misses be freed, as no further try follows.
  RemoveAll(misses);
  return reused;
}

bool TempTree::Exists(const std::string& relative) const {
  struct stat st;
  return lstat(Path(relative).c_str(), &st) == 0;
}

// A file that cannot be opened gives the same empty string as an empty one.
std::string TempTree::Contents(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) != nullptr ? real : path;
}

// Walks the resolved path once, closing a component at each slash: "/tmp/kvab12cd" gives
// "C:\TMP\KVAB12CD\", and "/" gives "C:\". Only ASCII letters and digits pass, so a component with
// a dot gives "" too, as does a path that cannot be resolved.
std::string DosDirectory(const std::string& path) {
  char real[PATH_MAX];
  if (realpath(path.c_str(), real) == nullptr) return "";
  std::string dos = "C:";
  std::string component;
  for (const char* p = real;; ++p) {
    // The terminator closes a component like a slash does; otherwise the last one would be lost.
    if (*p == '/' || *p == '\0') {
      if (!component.empty()) {
        if (component.size() > 8) return "";
        dos += "\\" + component;
        component.clear();
      }
      if (*p == '\0') break;
    } else if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) {
      component += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    } else {
      return "";
    }
  }
  return dos + "\\";
}

}  // namespace kolv
