#include "platform/linux/terminal/renderer_thread.h"

#include <linux/futex.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/linux/descriptor_write.h"

namespace kolv {
namespace {

// At most one frame per this many nanoseconds while output comes in bursts.
constexpr long long FrameInterval = 30'000'000;
// How long a signal that ends the process waits for the terminal to take
// each of the last frame and the bytes that put it back.
constexpr long long SignalWriteWait = 200'000'000;

long long Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int Milliseconds(long long nanoseconds) { return static_cast<int>(nanoseconds / 1'000'000) + 1; }

// How long the renderer, waiting for a terminal that takes no more, goes
// before it looks whether a signal's end wants it.
constexpr int OutputWaitMs = 20;

// Waits while `word` holds `expected`, at most `waitMs` (-1: no limit), or
// until woken; a futex, so that the waits cost no descriptor and a signal
// handler may wake or wait.
static_assert(std::atomic<std::uint32_t>::is_always_lock_free &&
              sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void WaitWhile(std::atomic<std::uint32_t>& word, std::uint32_t expected, int waitMs) {
  timespec limit{waitMs / 1000, static_cast<long>(waitMs % 1000) * 1'000'000};
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
          waitMs < 0 ? nullptr : &limit, nullptr, 0);
}

void WakeAll(std::atomic<std::uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
          nullptr, 0);
}

}  // namespace

namespace {

// Writes `bytes` from `sent` on, waiting at most `wait` nanoseconds for the
// terminal to take them; true when all went. `gone` once it fails for good.
// Only calls a signal handler may make.
bool WriteWithin(int fd, const char* bytes, std::size_t length, std::size_t& sent, long long wait,
                 bool& gone) {
  if (gone) return sent >= length;
  const long long deadline = Now() + wait;
  const WriteEnd end = WriteAll(
      bytes, length, sent, [fd](const char* b, std::size_t n) { return WriteSome(fd, b, n); },
      [fd, deadline] {
        const long long left = deadline - Now();
        if (left <= 0) return false;
        WaitWritable(fd, Milliseconds(left));
        return true;
      });
  if (end == WriteEnd::Failed) gone = true;
  return end == WriteEnd::Whole;
}

}  // namespace

void TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  const bool known = ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  rows = known ? size.ws_row : ScreenRows;
  columns = known ? size.ws_col : ScreenColumns;
}

void RendererThread::Open(int fd, bool nonBlocking, int rows, int columns, bool monochrome) {
  fd_ = fd;
  nonBlocking_ = nonBlocking;
  frame_.Monochrome = monochrome;
  StartFrame(frame_, rows, columns);
  // A larger terminal would keep old text around the screen: cleared once.
  clearFirst_ = rows > ScreenRows || columns > ScreenColumns;
  // Room for any frame, so that drawing one seldom allocates.
  pending_.reserve(64 * 1024);
}

void RendererThread::Start() {
  started_.store(true);
  thread_ = QuietThread([this] { Run(); });
  if (!thread_.Started()) started_.store(false);
}

void RendererThread::Wake() {
  wakeups_.fetch_add(1);
  WakeAll(wakeups_);
}

void RendererThread::Publish(const CellScreen& screen) {
  Slot& slot = slots_[back_];
  slot.Screen = screen;
  slot.Serial = ++serial_;
  back_ = middle_.exchange(back_ | Fresh) & IndexMask;
  if (!started_) {
    if (Now() - lastDrawn_ >= FrameInterval) Draw();
    return;
  }
  if (idle_.load()) Wake();
}

void RendererThread::Flush(const CellScreen& screen) {
  Publish(screen);
  const std::uint64_t serial = serial_;
  if (!started_) {
    if (drawn_.load() < serial) Draw();
    return;
  }
  flushWanted_.store(true);
  Wake();
  // A wait on the frame, not on a descriptor: whoever watches the program
  // sees it waiting for a key only once it does.
  for (;;) {
    const std::uint32_t frames = framesSent_.load();
    if (drawn_.load() >= serial) break;
    WaitWhile(framesSent_, frames, -1);
  }
}

void RendererThread::Beep() {
  beeps_.fetch_add(1);
  if (!started_) {
    Draw();
    return;
  }
  Wake();
}

void RendererThread::Stop() {
  if (!started_) return;
  stop_.store(true);
  Wake();
  thread_.Join();
  started_.store(false);
}

void RendererThread::Resized() {
  resized_.store(true);
  Wake();
}

void RendererThread::Write(const std::string& bytes) {
  pending_ = bytes;
  sent_ = 0;
  SendPending();
}

void RendererThread::CursorToRow(int row) {
  pending_.clear();
  sent_ = 0;
  AppendCursorToRow(frame_, row, pending_);
  SendPending();
}

bool RendererThread::Due(int& waitMs) {
  waitMs = -1;
  if (stop_.load() || resized_.load() || flushWanted_.load() || beeps_.load() > 0) return true;
  if ((middle_.load() & Fresh) == 0) return false;
  // Frames are coalesced: a burst of changes is drawn once per interval.
  const long long left = lastDrawn_ + FrameInterval - Now();
  if (left <= 0) return true;
  waitMs = Milliseconds(left);
  return false;
}

void RendererThread::Sleep(std::uint32_t seen, int waitMs, bool untilPublished) {
  if (untilPublished) {
    // Publish wakes an idle renderer; looked at again once idle, so that a
    // screen published in between is not slept over.
    idle_.store(true);
    if ((middle_.load() & Fresh) == 0) WaitWhile(wakeups_, seen, waitMs);
    idle_.store(false);
  } else {
    WaitWhile(wakeups_, seen, waitMs);
  }
}

void RendererThread::Run() {
  for (;;) {
    if (ending_.load()) {
      EndOnSignal();
      return;
    }
    // Read before what it looks at: a wake-up after that ends the sleep.
    const std::uint32_t seen = wakeups_.load();
    int waitMs = -1;
    if (!Due(waitMs)) {
      Sleep(seen, waitMs, waitMs < 0);
      continue;
    }
    if (stop_.load()) return;
    Draw();
  }
}

void RendererThread::Draw() {
  flushWanted_.store(false);
  if (middle_.load() & Fresh) front_ = middle_.exchange(front_) & IndexMask;
  const Slot& slot = slots_[front_];
  if (resized_.exchange(false)) {
    int rows = 0;
    int columns = 0;
    TerminalSize(fd_, rows, columns);
    StartFrame(frame_, rows, columns);
  }
  pending_.clear();
  sent_ = 0;
  for (int beeps = beeps_.exchange(0); beeps > 0; --beeps) pending_ += '\a';
  if (slot.Serial > 0) {
    if (clearFirst_) {
      pending_ += "\x1b[0m\x1b[2J";
      clearFirst_ = false;
    }
    BuildFrame(frame_, slot.Screen, pending_);
  }
  if (!SendPending()) return;
  lastDrawn_ = Now();
  drawn_.store(slot.Serial);
  framesSent_.fetch_add(1);
  WakeAll(framesSent_);
}

bool RendererThread::SendPending() {
  if (gone_) return true;
  const WriteEnd end = WriteAll(
      pending_.data(), pending_.size(), sent_,
      [this](const char* bytes, std::size_t length) {
        const WritePart part = WriteSome(fd_, bytes, length);
        if (part.Result == WritePart::Failed) goneWith_ = errno;
        return part;
      },
      [this] {
        // The terminal takes no more for now (Ctrl-S, a slow line): waited
        // for, in slices, so that a signal's end need not wait behind it.
        WaitWritable(fd_, started_.load() ? OutputWaitMs : -1);
        return !ending_.load();
      });
  if (end == WriteEnd::Failed) gone_ = true;  // a terminal gone away: nothing more can be shown
  return end != WriteEnd::Stopped;
}

bool RendererThread::SendWithin(long long wait) {
  return WriteWithin(fd_, pending_.data(), pending_.size(), sent_, wait, gone_);
}

// The frame under way finished, then the latest screen: each only where the
// terminal takes it within a moment, and with a terminal that may block,
// nothing (no frame would be known whole).
void RendererThread::EndOnSignal() {
  if (nonBlocking_ && SendWithin(SignalWriteWait)) {
    if (middle_.load() & Fresh) front_ = middle_.exchange(front_) & IndexMask;
    pending_.clear();
    sent_ = 0;
    if (slots_[front_].Serial > 0) BuildFrame(frame_, slots_[front_].Screen, pending_);
    SendWithin(SignalWriteWait);
  }
  ended_.store(1);
  WakeAll(ended_);
}

void RendererThread::DrawLastFrameOnSignal() {
  if (!started_) return;
  ending_.store(true);
  Wake();
  // Bounded: a renderer that does not answer (its terminal blocks) is left.
  const long long deadline = Now() + 3 * SignalWriteWait;
  while (ended_.load() == 0) {
    const long long left = deadline - Now();
    if (left <= 0) return;
    WaitWhile(ended_, 0, Milliseconds(left));
  }
}

void RendererThread::SendOnSignal(const char* bytes) {
  if (!nonBlocking_) return;
  // Not the renderer's buffer: it may still be in use where the renderer
  // did not answer.
  char out[64];
  std::size_t length = 0;
  const bool cut =
      started_ ? ended_.load() == 0 || sent_ < pending_.size() : sent_ < pending_.size();
  if (cut) out[length++] = '\x18';
  for (const char* b = bytes; *b != '\0' && length < sizeof out; ++b) out[length++] = *b;
  std::size_t sent = 0;
  bool gone = false;
  WriteWithin(fd_, out, length, sent, SignalWriteWait, gone);
}

}  // namespace kolv
