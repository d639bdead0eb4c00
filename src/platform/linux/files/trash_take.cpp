#include "platform/linux/files/trash_take.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/backends.h"
#include "platform/linux/descriptor_write.h"
#include "platform/linux/files/private_name.h"
#include "platform/linux/files/trash_info.h"
#include "platform/linux/host_record.h"
#include "platform/record.h"
#include "platform/shell_quote.h"

namespace kolv {
namespace {

// What a signal handler needs of the take in progress: plain bytes, no
// allocation, constant-initialised so that nothing is made on first use.
struct InProgress {
  enum : int { Idle, Reserved, Undoing };
  volatile sig_atomic_t Phase;
  int Directory;
  int Files;
  int Info;
  dev_t Dev;
  ino_t Ino;
  char Name[MostNameBytes + 1];      // files/NAME
  char InfoName[MostNameBytes + 1];  // info/NAME.trashinfo
  char Origin[MostNameBytes + 1];    // the entry's own name
};

InProgress& TheTake() {
  static constinit InProgress take{};
  return take;
}

using Seam = void (*)(TrashStep);
Seam& TheSeam() {
  static constinit Seam seam = nullptr;
  return seam;
}

void AtSeam(TrashStep step) {
  if (TheSeam() != nullptr) TheSeam()(step);
}

void CopyName(char (&to)[MostNameBytes + 1], const std::string& from) {
  const std::size_t size = from.size() < MostNameBytes ? from.size() : MostNameBytes;
  std::memcpy(to, from.data(), size);
  to[size] = '\0';
}

// The end signals held while the info is made, so that a handler never
// meets an info made and not yet known to be ours.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// The info written whole; a write that takes nothing is a full disk.
bool WriteWhole(int descriptor, const std::string& text) {
  const auto write = [descriptor](const char* bytes, std::size_t length) {
    const WritePart part = WriteSome(descriptor, bytes, length);
    if (part.Result != WritePart::Taken || part.Count > 0) return part;
    errno = ENOSPC;
    return WritePart{WritePart::Failed, 0};
  };
  return WriteAll(text.data(), text.size(), write) == WriteEnd::Whole;
}

// The info's Path=: relative to the top directory in its trash.
std::string InfoPath(const Trash& trash, const std::string& hostPath) {
  if (trash.Top.empty()) return hostPath;
  const std::string top = trash.Top == "/" ? "/" : trash.Top + "/";
  return hostPath.compare(0, top.size(), top) == 0 ? hostPath.substr(top.size()) : hostPath;
}

// The file system cannot make an info as a file of no name, or cannot link
// one (no /proc, a link of it not allowed): the info is made by its name.
bool RefusesUnnamed(int error) { return error == ENOENT || error == EPERM || error == EOPNOTSUPP || error == EISDIR; }

// A file of no name linked as `name` in `info`: through its descriptor, else through /proc.
int LinkUnnamed(int file, int info, const char* name) {
  if (linkat(file, "", info, name, AT_EMPTY_PATH) == 0) return 0;
  if (!RefusesUnnamed(errno)) return errno;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", file);
  return linkat(AT_FDCWD, path, info, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

bool& UnnamedRefused() {
  static constinit bool refused = false;
  return refused;
}

// Closed here, its error read: a file system may report a full disk only then.
bool CloseWritten(int descriptor, bool written) {
  const int error = errno;
  if (close(descriptor) != 0) return false;
  errno = error;
  return written;
}

// Only a name taken moves to another: any other error is a failure.
bool NextIfTaken(FreeNames& names, int error, std::string& candidate) {
  return error == EEXIST && names.Next(candidate);
}

// The take the handler is told of once its info has a name.
struct TakeOf {
  int Directory;
  int Files;
  int Info;
  dev_t Dev;
  ino_t Ino;
  const std::string& Origin;
};

// Called with the end signals held, as the name is taken.
void NoteReserved(const TakeOf& of, const std::string& candidate) {
  InProgress& take = TheTake();
  take.Directory = of.Directory;
  take.Files = of.Files;
  take.Info = of.Info;
  take.Dev = of.Dev;
  take.Ino = of.Ino;
  CopyName(take.Name, candidate);
  CopyName(take.InfoName, candidate + ".trashinfo");
  CopyName(take.Origin, of.Origin);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  take.Phase = InProgress::Reserved;
}

struct InfoMade {
  int Error;          // 0 once the info stands whole under its name
  const char* Doing;  // what failed: "make" or "write"
};

// An info whose close failed (errno) after it took its name: gone again.
InfoMade Unwritten(int info, const std::string& candidate) {
  const int error = errno;
  unlinkat(info, (candidate + ".trashinfo").c_str(), 0);
  TheTake().Phase = InProgress::Idle;
  return InfoMade{error, "write"};
}

// The info written whole before it has a name, then linked as
// info/NAME.trashinfo (a taken NAME moving `candidate` on), so that no reader
// and no end of the process meets it empty or cut short.
InfoMade MakeInfo(const TakeOf& of, FreeNames& names, std::string& candidate, const std::string& text) {
  const int info = of.Info;
  OwnedDescriptor file(UnnamedRefused() ? -1 : openat(info, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (file.IsOpen()) {
    AtSeam(TrashStep::Created);
    if (!WriteWhole(file.Get(), text)) return InfoMade{errno, "write"};
    AtSeam(TrashStep::Written);
    for (;;) {
      int error = 0;
      {
        SignalsHeld held;
        error = LinkUnnamed(file.Get(), info, (candidate + ".trashinfo").c_str());
        if (error == 0) NoteReserved(of, candidate);
      }
      if (error == 0) break;
      if (NextIfTaken(names, error, candidate)) continue;
      if (!RefusesUnnamed(error)) return InfoMade{error, "make"};
      file.Reset();
      break;
    }
    if (file.IsOpen()) {
      if (CloseWritten(file.Release(), true)) return InfoMade{0, ""};
      return Unwritten(info, candidate);
    }
  } else if (!UnnamedRefused() && !RefusesUnnamed(errno)) {
    return InfoMade{errno, "make"};
  }
  // A file system without files of no name: made by its name, which O_EXCL
  // never takes from another, and written whole before the take goes on.
  for (;;) {
    int error = 0;
    {
      SignalsHeld held;
      file = OwnedDescriptor(openat(info, (candidate + ".trashinfo").c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      error = errno;
      if (file.IsOpen()) NoteReserved(of, candidate);
    }
    if (file.IsOpen()) break;
    if (NextIfTaken(names, error, candidate)) continue;
    return InfoMade{error, "make"};
  }
  AtSeam(TrashStep::Created);
  const bool written = WriteWhole(file.Get(), text);
  if (CloseWritten(file.Release(), written)) {
    AtSeam(TrashStep::Written);
    return InfoMade{0, ""};
  }
  return Unwritten(info, candidate);
}

}  // namespace

Erased TrashTaker::Failed(const std::string& why) {
  why_ = why;
  return Erased{DosAccessDenied, 0};
}

Erased TrashTaker::Take(int directory, const char* name, const RecordedIdentity& listed,
                        const struct statx& now, const std::string& hostPath) {
  why_.clear();
  Trash& trash = finder_.For(now);
  if (!trash.Why.empty()) return Failed(trash.Why);
  const std::string text = TrashInfoText(InfoPath(trash, hostPath), std::time(nullptr));
  InProgress& take = TheTake();
  const std::string own = name;
  std::string candidate = names_.First(own);
  const TakeOf of{directory, trash.Files.Get(), trash.Info.Get(), DeviceOf(now), now.stx_ino, own};
  for (;;) {
    const InfoMade info = MakeInfo(of, names_, candidate, text);
    if (info.Error != 0)
      return Failed("cannot " + std::string(info.Doing) + " " +
                    ShellQuoted(trash.Path + "/info/" + candidate + ".trashinfo") + ": " + std::strerror(info.Error));
    // From here on every way out that keeps the file removes its info.
    auto drop = [&](const std::string& why) {
      unlinkat(take.Info, take.InfoName, 0);
      take.Phase = InProgress::Idle;
      if (why.empty()) return Erased{DosFileNotFound, 0};
      return Failed(why);
    };
    const std::string to = trash.Path + "/files/" + candidate;
    AtSeam(TrashStep::Reserved);
    // The line the record holds names where the file goes, before it goes.
    RecordTrashComing(hostPath, to);
    struct statx st;
    if (!StatxAt(directory, name, st)) {
      const int error = errno;
      return drop(error == ENOENT ? std::string() : std::string("cannot look at it: ") + std::strerror(error));
    }
    if (!SameIdentity(listed, st)) return drop(std::string());
    AtSeam(TrashStep::Checked);
    int moved = RenameNoReplace(directory, name, trash.Files.Get(), candidate.c_str());
    if (moved != 0 && errno == EINVAL) {
      // A file system without the flag (NFS): a link and an unlink of the
      // name would take a file renamed onto the name between the two. The
      // entry goes to its private name, is checked there, is linked into
      // the trash (a link never replaces), and only then its private name
      // goes.
      PrivateMove aside;
      const PrivateMove::Outcome outcome = aside.Start(directory, name, listed, st);
      const std::string kept = PrivatePathBeside(hostPath, aside.Private());
      if (outcome == PrivateMove::Kept) RecordKeptAside(kept);
      if (outcome == PrivateMove::NotListed || outcome == PrivateMove::Gone || outcome == PrivateMove::Kept)
        return drop(std::string());
      if (outcome != PrivateMove::Checked)
        return drop("cannot move it: " + std::string(std::strerror(aside.Error())));
      const int linked = aside.LinkTo(trash.Files.Get(), candidate.c_str());
      const int unlinked = linked == 0 ? aside.Unlink() : 0;
      if (unlinked != 0) unlinkat(trash.Files.Get(), candidate.c_str(), 0);
      moved = 0;
      if (linked != 0 || unlinked != 0) {
        // Kept, under its name again; a name taken in files/ tries the next.
        const int error = linked != 0 ? linked : unlinked;
        const std::string why = "cannot link it into " + ShellQuoted(trash.Path) + ": " + std::strerror(error);
        if (!aside.PutBack()) return drop(why + "; it is left as " + ShellQuoted(kept));
        if (error != EEXIST) return drop(why);
        moved = -1;
        errno = EEXIST;
      }
    }
    if (moved != 0) {
      const int error = errno;
      if (error == ENOENT) return drop(std::string());
      Erased dropped = drop(error == EEXIST ? std::string() : "cannot move it into " + ShellQuoted(trash.Path) +
                                                                   ": " + std::strerror(error));
      if (error != EEXIST) return dropped;
      if (names_.Next(candidate)) continue;
      return Failed("no free name in " + ShellQuoted(trash.Path));
    }
    AtSeam(TrashStep::Renamed);
    // Another entry swapped in between the check and the rename goes back.
    if (!IsEntry(trash.Files.Get(), candidate.c_str(), take.Dev, take.Ino)) {
      take.Phase = InProgress::Undoing;
      AtSeam(TrashStep::Undoing);
      if (renameat2(trash.Files.Get(), candidate.c_str(), directory, name, RENAME_NOREPLACE) != 0) {
        take.Phase = InProgress::Idle;
        return Failed("another file took its place in the trash, left there as " + ShellQuoted(to));
      }
      return drop(std::string());
    }
    take.Phase = InProgress::Idle;
    names_.Took();
    to_ = to;
    return Erased{DosOk, 0};
  }
}

bool TrashTaker::IsTrashDirectory(const HostTable* table, std::uint32_t index) const {
  const char* name = HostNameOf(table, table->Entries[index]);
  dev_t dev;
  ino_t ino;
  IdentityOf(table, index, dev, ino);
  if (finder_.IsHomeTrash(dev, ino)) return true;
  return IsTopTrashName(name) && IsMountRoot(DirectoryPathOf(table));
}

bool FinishTakeOnSignal() {
  InProgress& take = TheTake();
  const int phase = take.Phase;
  if (phase == InProgress::Idle) return false;
  take.Phase = InProgress::Idle;
  if (phase == InProgress::Undoing) {
    if (renameat2(take.Files, take.Name, take.Directory, take.Origin, RENAME_NOREPLACE) == 0)
      unlinkat(take.Info, take.InfoName, 0);
    return true;
  }
  if (IsEntry(take.Files, take.Name, take.Dev, take.Ino))
    FinishRecordOnSignal(true);
  else
    unlinkat(take.Info, take.InfoName, 0);
  return true;
}

void SetTrashSeam(void (*seam)(TrashStep)) { TheSeam() = seam; }

void SetTrashUnnamedInfoRefused(bool refused) { UnnamedRefused() = refused; }

}  // namespace kolv
