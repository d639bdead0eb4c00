// The floor of a paged list on a terminal: a model that does only what each
// pause of the list must do on a pseudo-terminal, and nothing else. Each
// page writes a page's worth of text with its prompt, drops the keys typed
// before it (tcflush, as the program does before every key read) and waits
// for one key. Run under in_pty, it gives the round trip of the pauses alone,
// the part of "search on the 80x25 pty / no terminal" no program can avoid.
// With THREADS above 1 it runs that many threads in all, the others idle
// (asleep on a condition variable) from before the first page to the end,
// as a program's reading threads are while it waits for a key.
//
//   pause_model PAGES [BYTES] [THREADS]

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

bool WriteAll(const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t written = write(STDOUT_FILENO, text.data() + sent, text.size() - sent);
    if (written <= 0) return false;
    sent += static_cast<std::size_t>(written);
  }
  return true;
}

bool ReadKey() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, -1) != 1) return false;
  char key;
  return read(STDIN_FILENO, &key, 1) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pause_model PAGES [BYTES] [THREADS]\n");
    return 2;
  }
  const int pages = std::atoi(argv[1]);
  const int bytes = argc > 2 ? std::atoi(argv[2]) : 1100;
  const int threads = argc > 3 ? std::atoi(argv[3]) : 1;
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::vector<std::thread> idle;
  for (int t = 1; t < threads; ++t)
    idle.emplace_back([&] {
      std::unique_lock<std::mutex> lock(mutex);
      wake.wait(lock, [&] { return done; });
    });
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  // A page: rows of text at their places, then the prompt at the cursor.
  std::string page = "\x1b[H";
  for (int row = 2; static_cast<int>(page.size()) < bytes; ++row)
    page += "\x1b[" + std::to_string(row % 20 + 2) + ";7H   F0001035.BAK" + std::string(50, ' ');
  int code = 0;
  for (int i = 0; i < pages && code == 0; ++i)
    if (!WriteAll(page + "\x1b[22;7HMore ... Press any key") || !ReadKey()) code = 1;
  if (code == 0 && (!WriteAll("\x1b[22;7HDelete these files? [Y/N] ") || !ReadKey())) code = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  wake.notify_all();
  for (std::thread& thread : idle) thread.join();
  return code;
}
