#pragma once
// write(2) and poll(2) on a file descriptor, as WriteAll (write_all.h) takes
// them: both are calls a signal handler may make. And, for the program's own
// thread only, a write to standard output that says why it failed.

#include <cstddef>
#include <string>

#include "platform/backends.h"
#include "platform/portable/write_all.h"

namespace kolv {

// One write of `bytes` on `fd`: the count taken, EINTR as interrupted, EAGAIN
// as would-block, any other error as failed.
WritePart WriteSome(int fd, const char* bytes, std::size_t length);

// Waits until `fd` takes bytes again, at most `waitMs` (-1: no limit), or
// until a signal comes.
void WaitWritable(int fd, int waitMs);

// `text` written whole to standard error, waiting while it takes no more
// for now; where that fails there is no one left to tell.
void WriteStandardError(const std::string& text);

// A failed write of what the run answers on standard output (its listing,
// --version, --help, --complete), with the host's error `error`, said on
// standard error: "kolv: write error: No space left on device". Nothing for
// EPIPE: a reader that closed its pipe is told nothing, as the Unix tools do.
void SayWriteError(int error);

// `text` written whole to standard output, waiting while it takes no more
// for now; false when that failed, which is said (SayWriteError).
bool WriteStandardOutputWhole(const std::string& text);

// Standard output held as text, for an answer written whole once it is
// made (WriteStandardOutputWhole), so that its failure is said too.
class HeldStandardOutput final : public StandardOutput {
 public:
  void Write(const char* text, std::size_t length) override { text_.append(text, length); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace kolv
