#pragma once
// Threads of the host file service. They take no signal: every one goes to
// the main thread, which holds them while it draws and restores the terminal
// in its handlers. POSIX threads, started without a dynamic type in between,
// so that starting one needs no more than the thread itself (it may be the
// first thing done with every descriptor in use).

#include <pthread.h>

#include <functional>
#include <memory>

namespace kolv {

class QuietThread {
 public:
  QuietThread() = default;
  // Starts `work` on a thread of its own; Started() says whether it runs.
  explicit QuietThread(std::function<void()> work);
  ~QuietThread() { Join(); }
  QuietThread(const QuietThread&) = delete;
  QuietThread& operator=(const QuietThread&) = delete;
  QuietThread(QuietThread&& other) noexcept;
  QuietThread& operator=(QuietThread&& other) noexcept;

  bool Started() const { return started_; }
  // Waits for the work to end.
  void Join();

 private:
  static void* Run(void* work);

  std::unique_ptr<std::function<void()>> work_;
  pthread_t thread_{};
  bool started_ = false;
};

}  // namespace kolv
