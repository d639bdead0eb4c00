#include "platform/host/host_record.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/files/host_table.h"
#include "platform/host/host_terminal.h"

namespace kolv {
namespace {

// Each line goes out whole with one write where it can, before the program
// goes on, so that the record stands up to the last file erased whatever
// ends the run. A record that cannot be written any more (a closed pipe, a
// full disk) is given up; the deletion the user answered for goes on.
class StandardErrorRecord final : public RecordOutput {
 public:
  void Write(const char* text, std::size_t length) override {
    while (length > 0 && !failed_) {
      const ssize_t written = write(STDERR_FILENO, text, length);
      if (written > 0) {
        text += written;
        length -= static_cast<std::size_t>(written);
      } else if (written < 0 && errno == EAGAIN) {
        pollfd ready{STDERR_FILENO, POLLOUT, 0};
        poll(&ready, 1, -1);
      } else if (written == 0 || errno != EINTR) {
        failed_ = true;
      }
    }
  }

 private:
  bool failed_ = false;
};

StandardErrorRecord standardError;

// Standard error is /dev/null: a record nobody reads costs a host path and a
// write a file.
bool IsNullDevice(int fd) {
  struct stat given{};
  struct stat null{};
  return fstat(fd, &given) == 0 && S_ISCHR(given.st_mode) && stat("/dev/null", &null) == 0 &&
         S_ISCHR(null.st_mode) && given.st_rdev == null.st_rdev;
}

}  // namespace

RecordOutput* OpenHostRecord() {
  if (fcntl(STDERR_FILENO, F_GETFD) < 0 || IsScreenTerminal(STDERR_FILENO) ||
      IsNullDevice(STDERR_FILENO))
    return nullptr;
  return &standardError;
}

std::string HostPathOf(const HostTable* table, std::uint32_t entry) {
  std::string path = DirectoryPathOf(table);
  if (path.empty() || path.back() != '/') path += '/';
  return path + HostNameOf(table, table->Entries[entry]);
}

}  // namespace kolv
