#pragma once
// A mount for one test, undone when it goes (before the temp tree it is in):
// a small tmpfs (or another file system without a device, as ramfs), or a
// directory bound onto another (a bind mount, which may
// be of the same file system). Mounting needs root; Mounted() says whether
// it worked, Error() why not.

#include <string>

namespace kolv {

// The directory a bind mount shows.
struct BindOf {
  std::string source;
};

class ScopedMount {
 public:
  // A file system of `type` ("tmpfs", "ramfs") at `at`.
  explicit ScopedMount(const std::string& at, const std::string& type = "tmpfs");
  // `bind.source` bound onto `at`.
  ScopedMount(const BindOf& bind, const std::string& at);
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
