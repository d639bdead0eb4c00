#include "platform/linux/descriptor_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kolv {

WritePart WriteSome(int fd, const char* bytes, std::size_t length) {
  const ssize_t written = write(fd, bytes, length);
  if (written >= 0) return WritePart{WritePart::Taken, static_cast<std::size_t>(written)};
  if (errno == EINTR) return WritePart{WritePart::Interrupted, 0};
  if (errno == EAGAIN) return WritePart{WritePart::WouldBlock, 0};
  return WritePart{WritePart::Failed, 0};
}

void WaitWritable(int fd, int waitMs) {
  pollfd output{fd, POLLOUT, 0};
  poll(&output, 1, waitMs);
}

}  // namespace kolv
