/*
 * Blocks signals around the thread's creation, because a new thread inherits its creator's mask,
 * then restores the caller's.
 */
#include "platform/host/files/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

namespace kolv {

std::thread StartQuietThread(std::function<void()> work) {
  sigset_t all;
  sigset_t was;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &was);
  std::thread started(std::move(work));
  pthread_sigmask(SIG_SETMASK, &was, nullptr);
  return started;
}

}  // namespace kolv
