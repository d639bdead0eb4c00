#include "platform/host/renderer_thread.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

void TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  const bool known = ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  rows = known ? size.ws_row : ScreenRows;
  columns = known ? size.ws_col : ScreenColumns;
}

// An eventfd above the standard descriptors: one made while 0, 1 or 2 is
// closed must not pass for standard input or output.
int AboveStandardEventFd() {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

}  // namespace

void RendererThread::Open(int fd, bool nonBlocking, int rows, int columns) {
  fd_ = fd;
  nonBlocking_ = nonBlocking;
  StartFrame(frame_, rows, columns);
  // A larger terminal would keep old text around the screen: cleared once.
  clearFirst_ = rows > ScreenRows || columns > ScreenColumns;
  // Room for any frame, so that drawing one seldom allocates.
  pending_.reserve(64 * 1024);
  wake_ = AboveStandardEventFd();
  done_ = AboveStandardEventFd();
}

void RendererThread::Start() {
  if (wake_ < 0 || done_ < 0) return;
  started_.store(true);
  thread_ = QuietThread([this] { Run(); });
  if (!thread_.Started()) started_.store(false);
}

void RendererThread::Signal(int fd) {
  const std::uint64_t one = 1;
  (void)!write(fd, &one, sizeof one);
}

void RendererThread::Drain(int fd) {
  std::uint64_t count = 0;
  (void)!read(fd, &count, sizeof count);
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
  if (idle_.load()) Signal(wake_);
}

void RendererThread::Flush(const CellScreen& screen) {
  Publish(screen);
  const std::uint64_t serial = serial_;
  if (!started_) {
    if (drawn_.load() < serial) Draw();
    return;
  }
  flushWanted_.store(true);
  Signal(wake_);
  // A wait on the frame, not on a descriptor: whoever watches the program
  // sees it waiting for a key only once it does.
  for (;;) {
    const std::uint32_t frames = framesSent_.load();
    if (drawn_.load() >= serial) break;
    framesSent_.wait(frames);
  }
}

void RendererThread::Beep() {
  beeps_.fetch_add(1);
  if (!started_) {
    Draw();
    return;
  }
  Signal(wake_);
}

void RendererThread::Stop() {
  if (!started_) return;
  stop_.store(true);
  Signal(wake_);
  thread_.Join();
  started_.store(false);
}

void RendererThread::Resized() {
  resized_.store(true);
  if (wake_ >= 0) Signal(wake_);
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

void RendererThread::Sleep(int waitMs, bool untilPublished) {
  pollfd wake{wake_, POLLIN, 0};
  if (untilPublished) {
    // Publish wakes an idle renderer; looked at again once idle, so that a
    // screen published in between is not slept over.
    idle_.store(true);
    if ((middle_.load() & Fresh) == 0) poll(&wake, 1, waitMs);
    idle_.store(false);
  } else {
    poll(&wake, 1, waitMs);
  }
  Drain(wake_);
}

void RendererThread::Run() {
  for (;;) {
    if (ending_.load()) {
      EndOnSignal();
      return;
    }
    int waitMs = -1;
    if (!Due(waitMs)) {
      Sleep(waitMs, waitMs < 0);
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
  framesSent_.notify_all();
}

bool RendererThread::SendPending() {
  while (sent_ < pending_.size() && !gone_) {
    const ssize_t written = write(fd_, pending_.data() + sent_, pending_.size() - sent_);
    if (written >= 0) {
      sent_ += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN) {
      // The terminal takes no more for now (Ctrl-S, a slow line): waited
      // for, and for a signal's end, which must not wait behind it.
      pollfd ready[2] = {{fd_, POLLOUT, 0}, {wake_, POLLIN, 0}};
      const bool renderer = started_.load();
      poll(ready, renderer ? 2 : 1, -1);
      if (ending_.load()) return false;
      // What else woke it is looked at once this frame is out.
      if (renderer && (ready[1].revents & POLLIN) != 0) Drain(wake_);
    } else if (errno != EINTR) {
      gone_ = true;  // a terminal gone away: nothing more can be shown
    }
  }
  return true;
}

bool RendererThread::SendWithin(long long wait) {
  const long long deadline = Now() + wait;
  while (sent_ < pending_.size()) {
    if (gone_) return false;
    const ssize_t written = write(fd_, pending_.data() + sent_, pending_.size() - sent_);
    if (written >= 0) {
      sent_ += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN) {
      const long long left = deadline - Now();
      if (left <= 0) return false;
      pollfd output{fd_, POLLOUT, 0};
      poll(&output, 1, Milliseconds(left));
    } else if (errno != EINTR) {
      gone_ = true;
    }
  }
  return true;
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
  ended_.store(true);
  Signal(done_);
}

void RendererThread::DrawLastFrameOnSignal() {
  if (!started_) return;
  ending_.store(true);
  Signal(wake_);
  // Bounded: a renderer that does not answer (its terminal blocks) is left.
  const long long deadline = Now() + 3 * SignalWriteWait;
  while (!ended_.load()) {
    const long long left = deadline - Now();
    if (left <= 0) return;
    pollfd done{done_, POLLIN, 0};
    poll(&done, 1, Milliseconds(left));
    Drain(done_);
  }
}

void RendererThread::SendOnSignal(const char* bytes) {
  if (!nonBlocking_) return;
  // Not the renderer's buffer: it may still be in use where the renderer
  // did not answer.
  char out[64];
  std::size_t length = 0;
  const bool cut = started_ ? !ended_.load() || sent_ < pending_.size() : sent_ < pending_.size();
  if (cut) out[length++] = '\x18';
  for (const char* b = bytes; *b != '\0' && length < sizeof out; ++b) out[length++] = *b;
  const long long deadline = Now() + SignalWriteWait;
  std::size_t done = 0;
  while (done < length) {
    const ssize_t written = write(fd_, out + done, length - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN) {
      const long long left = deadline - Now();
      if (left <= 0) return;
      pollfd output{fd_, POLLOUT, 0};
      poll(&output, 1, Milliseconds(left));
    } else if (errno != EINTR) {
      return;
    }
  }
}

}  // namespace kolv
