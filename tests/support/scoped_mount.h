#pragma once
// A mount for one test, undone when it goes (before the temp tree it is in):
// a small tmpfs (or another file system without a device, as ramfs), a
// directory bound onto another (a bind mount, which may be of the same file
// system), an overlay of two directories, or a small ext2 made in an image
// file and mounted through a loop device. Mounting needs root; Mounted()
// says whether it worked, Error() why not.

#include <string>

namespace kolv {

// The directory a bind mount shows.
struct BindOf {
  std::string source;
};

// An overlay: `lower` under `upper`, with `work` beside it (empty, on the
// file system of `upper`).
struct OverlayOf {
  std::string lower;
  std::string upper;
  std::string work;
};

// An ext2 of 128-byte inodes, which keep no birth times, made in the file
// `image` (mkfs.ext2 from e2fsprogs) and loop-mounted.
struct Ext2Of {
  std::string image;
};

class ScopedMount {
 public:
  // A file system of `type` ("tmpfs", "ramfs") at `at`.
  explicit ScopedMount(const std::string& at, const std::string& type = "tmpfs");
  // `bind.source` bound onto `at`.
  ScopedMount(const BindOf& bind, const std::string& at);
  ScopedMount(const OverlayOf& layers, const std::string& at);
  ScopedMount(const Ext2Of& ext2, const std::string& at);
  ~ScopedMount();
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  void Done(int result);

  std::string at_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace kolv
