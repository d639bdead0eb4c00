// A descriptor the file service owns: closed once, by whoever holds it last,
// not at all once released, and without disturbing errno.

#include "platform/linux/owned_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

namespace kolv {
namespace {

// A pipe whose write end stands for an owned descriptor: whether that end is
// still open anywhere shows at the read end (end of file only once it is
// closed), whatever other threads do with descriptor numbers meanwhile.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe2(ends_, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() { close(ends_[0]); }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int WriteEnd() const { return ends_[1]; }
  bool WriteEndOpen() const {
    char byte;
    return read(ends_[0], &byte, 1) < 0 && errno == EAGAIN;
  }

 private:
  int ends_[2] = {-1, -1};
};

TEST(OwnedDescriptor, ClosesWhatItHoldsWhenItGoes) {
  Pipe pipe;
  {
    OwnedDescriptor owned(pipe.WriteEnd());
    EXPECT_TRUE(owned.IsOpen());
    EXPECT_TRUE(pipe.WriteEndOpen());
  }
  EXPECT_FALSE(pipe.WriteEndOpen());
}

// Moved on, the descriptor is closed by its new owner alone, when that goes.
TEST(OwnedDescriptor, AMoveHandsItOn) {
  Pipe pipe;
  std::optional<OwnedDescriptor> first(std::in_place, pipe.WriteEnd());
  OwnedDescriptor second(std::move(*first));
  EXPECT_FALSE(first->IsOpen());
  first.reset();
  EXPECT_TRUE(pipe.WriteEndOpen());
  EXPECT_EQ(second.Get(), pipe.WriteEnd());
  second.Reset();
  EXPECT_FALSE(second.IsOpen());
  EXPECT_FALSE(pipe.WriteEndOpen());
}

// An owner given another descriptor closes the one it held.
TEST(OwnedDescriptor, AssigningClosesTheOneHeldBefore) {
  Pipe old;
  Pipe now;
  OwnedDescriptor owned(old.WriteEnd());
  owned = OwnedDescriptor(now.WriteEnd());
  EXPECT_FALSE(old.WriteEndOpen());
  EXPECT_TRUE(now.WriteEndOpen());
  EXPECT_EQ(owned.Get(), now.WriteEnd());
}

TEST(OwnedDescriptor, ReleasedItStaysOpen) {
  Pipe pipe;
  int descriptor;
  {
    OwnedDescriptor owned(pipe.WriteEnd());
    descriptor = owned.Release();
    EXPECT_FALSE(owned.IsOpen());
  }
  EXPECT_TRUE(pipe.WriteEndOpen());
  close(descriptor);
}

// A descriptor dropped on the way out of a failed call: the errno that call
// left is still there to be read, even when the close itself fails.
TEST(OwnedDescriptor, ClosingLeavesErrnoAsItWas) {
  Pipe pipe;
  {
    OwnedDescriptor owned(pipe.WriteEnd());
    errno = ENOENT;
  }
  EXPECT_EQ(errno, ENOENT);
  {
    OwnedDescriptor none(INT_MAX);  // never a process's descriptor: the close fails
    errno = ELOOP;
  }
  EXPECT_EQ(errno, ELOOP);
}

}  // namespace
}  // namespace kolv
