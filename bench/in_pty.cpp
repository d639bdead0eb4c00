// Runs a command on a pseudo-terminal of 80 columns by 25 rows, the way it
// runs on a terminal: the command's standard input, output and error are the
// terminal. What the command draws is read and thrown away as fast as it
// comes; what arrives on our standard input is passed to the terminal as
// typed keys, until it ends. Exits with the command's exit code.
//
//   in_pty COMMAND [ARGS...]

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Keys read from standard input and not yet written to the terminal.
char pending[4096];
ssize_t pendingFrom = 0;
ssize_t pendingTo = 0;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: in_pty COMMAND [ARGS...]\n");
    return 2;
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 2;
  }
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  signal(SIGPIPE, SIG_IGN);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  bool inputOpen = true;
  char drained[1 << 16];
  for (;;) {
    bool havePending = pendingFrom < pendingTo;
    pollfd fds[2] = {{master, static_cast<short>(POLLIN | (havePending ? POLLOUT : 0)), 0},
                     {STDIN_FILENO, POLLIN, 0}};
    nfds_t count = inputOpen && !havePending ? 2 : 1;
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & POLLIN) {
      ssize_t got = read(master, drained, sizeof drained);
      if (got <= 0 && errno != EAGAIN && errno != EINTR) break;  // EIO: the command ended
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      break;
    }
    if (havePending && (fds[0].revents & POLLOUT)) {
      ssize_t put = write(master, pending + pendingFrom, pendingTo - pendingFrom);
      if (put > 0) pendingFrom += put;
    }
    if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP))) {
      ssize_t got = read(STDIN_FILENO, pending, sizeof pending);
      if (got <= 0) {
        inputOpen = false;
      } else {
        pendingFrom = 0;
        pendingTo = got;
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  close(master);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
