#pragma once
// Threads of the host file service take no signal: every one goes to the main
// thread, which holds them while it draws and restores the terminal in its
// handlers.

#include <functional>
#include <thread>

namespace kolv {

std::thread StartQuietThread(std::function<void()> work);

}  // namespace kolv
