/*
 * Each constructor hands its mount result straight to Done, which reads errno on failure, so no
 * other call may come between.
 */
#include "support/scoped_mount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace kolv {

ScopedMount::ScopedMount(const std::string& at, const std::string& type) : at_(at) {
  Done(mount("kolv-test", at.c_str(), type.c_str(), 0, type == "tmpfs" ? "size=1m" : nullptr));
}

ScopedMount::ScopedMount(const BindOf& bind, const std::string& at) : at_(at) {
  Done(mount(bind.source.c_str(), at.c_str(), nullptr, MS_BIND, nullptr));
}

void ScopedMount::Done(int result) {
  mounted_ = result == 0;
  if (!mounted_) error_ = std::strerror(errno);
}

ScopedMount::~ScopedMount() {
  // Detaching works even while the mount is still in use.
  if (mounted_) umount2(at_.c_str(), MNT_DETACH);
}

}  // namespace kolv
