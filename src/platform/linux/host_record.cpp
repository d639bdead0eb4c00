#include "platform/linux/host_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "platform/linux/end_signal.h"
#include "platform/linux/files/host_table.h"
#include "platform/linux/descriptor_write.h"
#include "platform/linux/terminal/host_terminal.h"

namespace kolv {
namespace {

// Each line goes out whole with one write where it can, before the program
// goes on, so that the record stands up to the last file erased whatever
// ends the run. A record that cannot be written any more (a closed pipe, a
// full disk) is given up; the deletion the user answered for goes on. A
// listing that is the run's whole answer (--dry-run, on standard output)
// ends the run instead, saying why: nothing is deleted there, and a list cut
// short must not pass for the whole one.
//
// A file's line is made before its erase and held. From the moment the
// erase has removed the file, a signal that ends the run writes what is left
// of it (FinishOnSignal), so no file is gone without its line; before that
// moment the handler writes it only when the file is gone by then.
class DescriptorRecord final : public RecordOutput {
 public:
  DescriptorRecord(int fd, bool endsOnFailure) : fd_(fd), endsOnFailure_(endsOnFailure) {
    // Room for a long path's line, so that holding one seldom allocates.
    line_.reserve(4096);
    path_.reserve(4096);
  }

  void Write(const char* text, std::size_t length) override {
    std::size_t sent = 0;
    WriteRest(text, length, sent);
  }

  void Hold(const std::string& line, const std::string& hostPath) override {
    // Nothing the handler reads is changed while it may read it.
    state_ = Empty;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    line_ = line;
    path_ = hostPath;
    sent_ = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    state_ = Held;
  }

  void WriteHeld() override {
    if (state_ != Held) return;
    state_ = Writing;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    WriteRest(line_.data(), line_.size(), sent_);
    state_ = Empty;
  }

  void DropHeld() override { state_ = Empty; }

  // In a signal handler: true when a write is under way, the signal then
  // put off until it is back.
  bool DeferSignal(int signal) {
    if (!inWrite_) return false;
    deferred_ = signal;
    return true;
  }

  // In a signal handler that ends the run: the held line written, or what
  // is left of it, where its file is gone. Plain writes; allocates nothing.
  void FinishOnSignal(bool gone) {
    const int state = state_;
    if (state == Held) {
      // The erase may have removed the file, or not have come to it yet.
      struct stat entry{};
      if (!gone &&
          (path_.empty() || lstat(path_.c_str(), &entry) == 0 || (errno != ENOENT && errno != ENOTDIR)))
        return;
    } else if (state != Writing) {
      return;
    }
    state_ = Empty;
    WriteRest(line_.data(), line_.size(), sent_);
  }

 private:
  enum : int { Empty, Held, Writing };

  // Writes `text` from `sent` on, counting in `sent` what went. A signal
  // that ends the run while a write is under way cannot tell whether it went
  // (it may come as the write returns): it is put off until `sent` counts
  // it, and the run then ends here.
  void WriteRest(const char* text, std::size_t length, volatile std::size_t& sent) {
    while (sent < length && !failed_) {
      inWrite_ = 1;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      const WritePart part = WriteSome(fd_, text + sent, length - sent);
      const int error = part.Result == WritePart::Failed ? errno : EIO;
      if (part.Result == WritePart::Taken) sent = sent + part.Count;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      inWrite_ = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (deferred_ != 0) {
        const int signal = deferred_;
        deferred_ = 0;  // the end writes what is left itself
        EndBySignal(signal);
      }
      if (part.Result == WritePart::Taken && part.Count > 0) {
        continue;
      } else if (part.Result == WritePart::WouldBlock) {
        // A non-blocking pipe read late: every line must still arrive.
        WaitWritable(fd_, -1);
      } else if (part.Result != WritePart::Interrupted) {
        if (endsOnFailure_) {
          SayWriteError(error);
          _exit(1);
        }
        failed_ = true;
      }
    }
  }

  const int fd_;
  const bool endsOnFailure_;
  volatile sig_atomic_t failed_ = 0;
  volatile sig_atomic_t inWrite_ = 0;
  volatile sig_atomic_t deferred_ = 0;  // a signal put off until the write is back
  volatile sig_atomic_t state_ = Empty;
  std::string line_;
  std::string path_;
  volatile std::size_t sent_ = 0;
};

DescriptorRecord standardError(STDERR_FILENO, false);
DescriptorRecord standardOutput(STDOUT_FILENO, true);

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

RecordOutput* OpenHostListing() { return &standardOutput; }

void FinishRecordOnSignal(bool gone) { standardError.FinishOnSignal(gone); }

bool RecordDefersSignal(int signal) { return standardError.DeferSignal(signal); }

std::string HostPathOf(const HostTable* table, std::uint32_t entry) {
  std::string path = DirectoryPathOf(table);
  if (path.empty() || path.back() != '/') path += '/';
  return path + HostNameOf(table, table->Entries[entry]);
}

}  // namespace kolv
