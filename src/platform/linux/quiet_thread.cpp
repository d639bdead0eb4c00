/*
 * Runs a function on a thread with signals blocked, and joins it before the function is freed.
 */
#include "platform/linux/quiet_thread.h"

#include <signal.h>

#include <utility>

namespace kolv {

QuietThread::QuietThread(std::function<void()> work)
    : work_(std::make_unique<std::function<void()>>(std::move(work))) {
  sigset_t all;
  sigset_t was;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so it starts with signals already blocked.
  pthread_sigmask(SIG_BLOCK, &all, &was);
  started_ = pthread_create(&thread_, nullptr, &QuietThread::Run, work_.get()) == 0;
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
}

// The heap address given to Run outlives the move, so a running thread is undisturbed.
QuietThread::QuietThread(QuietThread&& other) noexcept
    : work_(std::move(other.work_)), thread_(other.thread_), started_(other.started_) {
  other.started_ = false;
}

QuietThread& QuietThread::operator=(QuietThread&& other) noexcept {
  if (this != &other) {
    // The old thread may still be running *work_, so it must end before that is replaced.
    Join();
    work_ = std::move(other.work_);
    thread_ = other.thread_;
    started_ = other.started_;
    other.started_ = false;
  }
  return *this;
}

void QuietThread::Join() {
  if (!started_) return;
  pthread_join(thread_, nullptr);
  started_ = false;
}

void* QuietThread::Run(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace kolv
