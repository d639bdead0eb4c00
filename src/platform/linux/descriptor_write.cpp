/*
 * Writes a text whole by giving WriteAll two steps, one write(2) and one poll(2) that waits for
 * room. WriteWhole joins them and keeps the host's error number, which SayWriteError puts into
 * words. A failure on standard error itself is dropped, so reporting cannot call itself again.
 */
#include "platform/linux/descriptor_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  // The result is dropped: room, a timeout, a signal and an error all just return.
  poll(&output, 1, waitMs);
}

namespace {

// Whole or failed with `error`; a write that takes nothing has failed too.
bool WriteWhole(int fd, const char* text, std::size_t length, int& error) {
  std::size_t sent = 0;
  error = 0;
  const WriteEnd end = WriteAll(
      text, length, sent,
      [fd, &error](const char* bytes, std::size_t length) {
        WritePart part = WriteSome(fd, bytes, length);
        // Copied at once, before a later call can change errno.
        if (part.Result == WritePart::Failed) error = errno;
        // A write of 0 bytes sets no errno and could repeat for ever, so it ends the loop as EIO.
        if (part.Result == WritePart::Taken && part.Count == 0) {
          part.Result = WritePart::Failed;
          error = EIO;
        }
        return part;
      },
      [fd] {
        WaitWritable(fd, -1);
        return true;
      });
  return end == WriteEnd::Whole;
}

}  // namespace

void WriteStandardError(const std::string& text) {
  int ignored = 0;
  WriteWhole(STDERR_FILENO, text.data(), text.size(), ignored);
}

void SayWriteError(int error) {
  if (error == EPIPE) return;
  WriteStandardError(std::string("kolv: write error: ") + std::strerror(error) + '\n');
}

bool WriteStandardOutputWhole(const std::string& text) {
  int error = 0;
  if (WriteWhole(STDOUT_FILENO, text.data(), text.size(), error)) return true;
  SayWriteError(error);
  return false;
}

}  // namespace kolv
