// Writing bytes whole: the portable loop over a scripted write, and over
// write(2) and poll(2) on a pipe that fills up.

#include "platform/portable/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/descriptor_write.h"

namespace kolv {
namespace {

// A write that gives the parts of its script in turn (the count of a Taken
// part capped at what is asked) and keeps the bytes taken.
struct ScriptedWrite {
  explicit ScriptedWrite(std::vector<WritePart> script) : Script(std::move(script)) {}

  std::vector<WritePart> Script;
  std::size_t Next = 0;
  // The tests read this after the call, so WriteAll has to call the object it was given and not a
  // copy.
  std::string Taken;

  WritePart operator()(const char* bytes, std::size_t length) {
    // Past the end of the script each call fails, so a WriteAll that writes more often than the
    // case foresees ends as Failed instead of running on.
    WritePart part = Next < Script.size() ? Script[Next++] : WritePart{WritePart::Failed, 0};
    if (part.Result == WritePart::Taken) {
      if (part.Count > length) part.Count = length;
      Taken.append(bytes, part.Count);
    }
    return part;
  }
};

struct ScriptCase {
  const char* Name;
  std::vector<WritePart> Script;
  int WaitsAllowed;  // the waits that say try again; the next one gives up
  std::size_t SentBefore;
  WriteEnd End;
  std::size_t Sent;
  // Counts the wait that gave up as well: with one allowed, the second WouldBlock makes it 2.
  int Waits;
};

constexpr WritePart Took(std::size_t count) { return WritePart{WritePart::Taken, count}; }
constexpr WritePart Interrupted{WritePart::Interrupted, 0};
constexpr WritePart WouldBlock{WritePart::WouldBlock, 0};
constexpr WritePart Failed{WritePart::Failed, 0};

class WriteAllScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(WriteAllScript, EndsAndCountsAsTheWritesSay) {
  const ScriptCase& c = GetParam();
  const std::string bytes = "0123456789";
  ScriptedWrite write(c.Script);
  int waits = 0;
  std::size_t sent = c.SentBefore;
  const WriteEnd end = WriteAll(bytes.data(), bytes.size(), sent, write, [&] {
    ++waits;
    return waits <= c.WaitsAllowed;
  });
  EXPECT_EQ(end, c.End);
  EXPECT_EQ(sent, c.Sent);
  EXPECT_EQ(waits, c.Waits);
  // Every byte offered once, in order, from where the count stood.
  EXPECT_EQ(write.Taken, bytes.substr(c.SentBefore, c.Sent - c.SentBefore));
}

// Took(0) is tried again without a wait. After Failed the next Took(5) is never asked for, so the
// count stays at 5. NothingLeftWritesNothing starts at 10 of 10 with a script that can only fail,
// so Whole shows that the write was not called at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAllScript,
    ::testing::Values(
        ScriptCase{"OneWrite", {Took(10)}, 0, 0, WriteEnd::Whole, 10, 0},
        ScriptCase{"InParts", {Took(3), Took(3), Took(4)}, 0, 0, WriteEnd::Whole, 10, 0},
        ScriptCase{"InterruptedTriedAgain", {Took(4), Interrupted, Interrupted, Took(6)}, 0, 0,
                   WriteEnd::Whole, 10, 0},
        ScriptCase{"NothingTakenTriedAgain", {Took(0), Took(10)}, 0, 0, WriteEnd::Whole, 10, 0},
        ScriptCase{"WaitedForThenWhole", {Took(2), WouldBlock, WouldBlock, Took(8)}, 2, 0,
                   WriteEnd::Whole, 10, 2},
        ScriptCase{"WaitGivesUp", {Took(2), WouldBlock, WouldBlock, Took(8)}, 1, 0,
                   WriteEnd::Stopped, 2, 2},
        ScriptCase{"FailedKeepsWhatWent", {Took(5), Failed, Took(5)}, 0, 0, WriteEnd::Failed, 5,
                   0},
        ScriptCase{"GoesOnFromTheCount", {Took(3), Took(4)}, 0, 3, WriteEnd::Whole, 10, 0},
        ScriptCase{"NothingLeftWritesNothing", {Failed}, 0, 10, WriteEnd::Whole, 10, 0}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.Name; });

TEST(WriteAllNoWait, WouldBlockStopsTheWrite) {
  const std::string bytes = "abcdef";
  ScriptedWrite write({Took(2), WouldBlock, Took(4)});
  // With no wait to ask, the first WouldBlock ends it; going on would reach Took(4) and take all
  // six bytes.
  EXPECT_EQ(WriteAll(bytes.data(), bytes.size(), write), WriteEnd::Stopped);
  EXPECT_EQ(write.Taken, "ab");
}

// A pipe whose writing end does not block, its reading end does; both
// closed at the end.
class NonBlockingPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(ends_, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(ends_[1], F_SETFL, O_NONBLOCK), 0);
    // The pipe's smallest: a page, so that a few KiB fill it.
    fcntl(ends_[1], F_SETPIPE_SZ, 4096);
    // Read back rather than taken as 4096, since the kernel may round the size up or refuse the
    // request. The tests count in this figure.
    capacity_ = static_cast<std::size_t>(fcntl(ends_[1], F_GETPIPE_SZ));
  }
  void TearDown() override {
    for (int& end : ends_) {
      // A test that closes an end itself sets it to -1, so that it isn't closed twice.
      if (end >= 0) close(end);
      end = -1;
    }
  }

  std::string Drain() {
    std::string got;
    char buffer[4096];
    // Ends at end of file or on an error. While the writing end is open, an empty pipe gives an
    // error only if the reading end doesn't block, so the caller sets O_NONBLOCK first; otherwise
    // this read would wait for ever.
    for (ssize_t n; (n = read(ends_[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    return got;
  }

  int ends_[2] = {-1, -1};
  std::size_t capacity_ = 0;
};

std::string Bytes(std::size_t length) {
  std::string bytes(length, '\0');
  // 26 doesn't divide 4096, which leaves 14, so a lost or repeated page shifts the letters and
  // shows in the comparison.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

TEST_F(NonBlockingPipe, AFullPipeStopsTheWriteWhereTheWaitGivesUp) {
  // Three times what fits: the pipe takes capacity_ bytes, the next write would block, and the one
  // wait refuses.
  const std::string bytes = Bytes(capacity_ * 3);
  const int fd = ends_[1];
  std::size_t sent = 0;
  int waits = 0;
  const WriteEnd end = WriteAll(
      bytes.data(), bytes.size(), sent,
      [fd](const char* b, std::size_t n) { return WriteSome(fd, b, n); },
      [&] {
        ++waits;
        return false;
      });
  EXPECT_EQ(end, WriteEnd::Stopped);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(sent, capacity_);
  ASSERT_EQ(fcntl(ends_[0], F_SETFL, O_NONBLOCK), 0);
  EXPECT_EQ(Drain(), bytes.substr(0, capacity_));
}

TEST_F(NonBlockingPipe, WaitingForTheReaderWritesEveryByteInOrder) {
  const std::string bytes = Bytes(capacity_ * 8 + 123);
  const int fd = ends_[1];
  std::string got;
  std::thread reader([&] {
    // Blocking reads, slower than the writes, until the writing end closes.
    char buffer[512];
    for (ssize_t n; (n = read(ends_[0], buffer, sizeof buffer)) > 0;) {
      got.append(buffer, n);
      usleep(200);
    }
  });
  std::size_t sent = 0;
  int waits = 0;
  const WriteEnd end = WriteAll(
      bytes.data(), bytes.size(), sent,
      [fd](const char* b, std::size_t n) { return WriteSome(fd, b, n); },
      [&] {
        ++waits;
        WaitWritable(fd, -1);
        return true;
      });
  // The reader's loop ends when read returns 0, which needs the writing end closed; joining before
  // that would hang. The string got belongs to the reader until the join.
  close(ends_[1]);
  ends_[1] = -1;
  reader.join();
  EXPECT_EQ(end, WriteEnd::Whole);
  EXPECT_EQ(sent, bytes.size());
  EXPECT_GT(waits, 0);
  EXPECT_EQ(got, bytes);
}

TEST_F(NonBlockingPipe, AClosedReaderFailsTheWrite) {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved{};
  // Writing to a pipe with no reader raises SIGPIPE, which by default ends the process. With the
  // signal ignored the write fails with EPIPE instead, and the saved handling is put back
  // afterwards.
  sigaction(SIGPIPE, &ignore, &saved);
  close(ends_[0]);
  ends_[0] = -1;
  const std::string bytes = Bytes(100);
  const int fd = ends_[1];
  std::size_t sent = 0;
  // The wait always says try again, so only a write reported as failed can end this call.
  const WriteEnd end = WriteAll(
      bytes.data(), bytes.size(), sent,
      [fd](const char* b, std::size_t n) { return WriteSome(fd, b, n); }, [] { return true; });
  sigaction(SIGPIPE, &saved, nullptr);
  EXPECT_EQ(end, WriteEnd::Failed);
  EXPECT_EQ(sent, 0u);
}

}  // namespace
}  // namespace kolv
