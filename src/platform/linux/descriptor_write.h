#pragma once
// write(2) and poll(2) on a file descriptor, as WriteAll (write_all.h) takes
// them. Both are calls a signal handler may make.

#include <cstddef>

#include "platform/portable/write_all.h"

namespace kolv {

// One write of `bytes` on `fd`: the count taken, EINTR as interrupted, EAGAIN
// as would-block, any other error as failed.
WritePart WriteSome(int fd, const char* bytes, std::size_t length);

// Waits until `fd` takes bytes again, at most `waitMs` (-1: no limit), or
// until a signal comes.
void WaitWritable(int fd, int waitMs);

}  // namespace kolv
