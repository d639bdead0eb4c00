/*
 * Mounts a filesystem at a given path for the lifetime of an object and detaches it in the
 * destructor. Tmpfs-style, bind and overlay mounts call mount(2) directly and pass its result to
 * Done, while the ext2 one builds an image file and runs external tools through Ran. Constructors
 * do not throw on a failed mount: they leave a reason in error_, and mounted_ decides whether the
 * destructor unmounts.
 */
#include "support/scoped_mount.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

extern char** environ;

namespace kolv {
namespace {

// The first of `paths` that can be run, empty for none.
std::string Program(std::initializer_list<const char*> paths) {
  for (const char* path : paths)
    if (access(path, X_OK) == 0) return path;
  return std::string();
}

// Runs the program with its output dropped: true when it ended with 0.
bool Ran(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  // posix_spawn does not search PATH, so argv[0] has to be a full path such as Program returns; it
  // reports failure by its return value.
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

ScopedMount::ScopedMount(const std::string& at, const std::string& type) : at_(at) {
  // The size option goes to tmpfs alone, since another filesystem type may reject it.
  Done(mount("kolv-test", at.c_str(), type.c_str(), 0, type == "tmpfs" ? "size=1m" : nullptr));
}

ScopedMount::ScopedMount(const BindOf& bind, const std::string& at) : at_(at) {
  Done(mount(bind.source.c_str(), at.c_str(), nullptr, MS_BIND, nullptr));
}

ScopedMount::ScopedMount(const OverlayOf& layers, const std::string& at) : at_(at) {
  const std::string options = "lowerdir=" + layers.lower + ",upperdir=" + layers.upper + ",workdir=" + layers.work;
  Done(mount("kolv-test", at.c_str(), "overlay", 0, options.c_str()));
}

ScopedMount::ScopedMount(const Ext2Of& ext2, const std::string& at) : at_(at) {
  const std::string mkfs = Program({"/usr/sbin/mkfs.ext2", "/sbin/mkfs.ext2"});
  const std::string mounter = Program({"/usr/bin/mount", "/bin/mount"});
  if (mkfs.empty() || mounter.empty()) {
    error_ = "mkfs.ext2 (e2fsprogs) or mount is not installed";
    return;
  }
  const int image = open(ext2.image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // 8 << 20 is 8388608 bytes (8 MiB); mkfs takes the filesystem's size from the file's length.
  const bool sized = image >= 0 && ftruncate(image, 8 << 20) == 0;
  if (image >= 0) close(image);
  // -F lets mkfs work on a regular file; 128-byte inodes have no room for sub-second timestamps.
  if (!sized || !Ran({mkfs, "-q", "-F", "-I", "128", ext2.image})) {
    error_ = "cannot make an ext2 image";
    return;
  }
  // mount(8) finds a free loop device and frees it again at the unmount.
  mounted_ = Ran({mounter, "-t", "ext2", "-o", "loop", ext2.image, at});
  if (!mounted_) error_ = "cannot mount an ext2 image through a loop device (needs root)";
}

// Must directly follow the mount call, as it reads errno.
void ScopedMount::Done(int result) {
  mounted_ = result == 0;
  if (!mounted_) error_ = std::strerror(errno);
}

ScopedMount::~ScopedMount() {
  // MNT_DETACH takes the mount out of the tree even while files on it are still open.
  if (mounted_) umount2(at_.c_str(), MNT_DETACH);
}

}  // namespace kolv
