/*
 * Closes the held descriptor at most once: -1 then marks it as gone.
 */
#include "platform/linux/owned_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace kolv {

void OwnedDescriptor::Reset() {
  if (descriptor_ < 0) return;
  int error = errno;
  close(descriptor_);
  errno = error;
  descriptor_ = -1;
}

}  // namespace kolv
