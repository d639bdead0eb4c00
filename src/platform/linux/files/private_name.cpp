#include "platform/linux/files/private_name.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/linux/host_record.h"

namespace kolv {
namespace {

// What a signal handler needs of the removal in progress: plain bytes, no
// allocation, constant-initialised so that nothing is made on first use.
struct InRemoval {
  enum : int { Idle, Renaming, Renamed, Linking, Unlinking, RenamingBack };
  volatile sig_atomic_t Step;
  int Directory;
  int LinkDirectory;
  dev_t Dev;
  ino_t Ino;
  char Name[NAME_MAX + 1];
  char Private[PrivateNameSize];
  char LinkName[NAME_MAX + 1];
};

InRemoval& TheRemoval() {
  static constinit InRemoval removal{};
  return removal;
}

RemovalSeam& TheSeam() {
  static constinit RemovalSeam seam{};
  return seam;
}

void AtStep(RemovalStep step) {
  if (TheSeam().Step != nullptr) TheSeam().Step(step, TheRemoval().Name);
}

// The step set only once everything it names is written, so that a handler
// never reads a name half made.
void EnterStep(int step) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  TheRemoval().Step = step;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void CopyName(char* to, std::size_t room, const char* from) {
  std::size_t length = std::strlen(from);
  if (length >= room) length = room - 1;
  std::memcpy(to, from, length);
  to[length] = '\0';
}

// 64 bits a name: drawn from a generator (splitmix64) seeded once from the
// host's random bytes, so that a name costs no system call.
std::uint64_t RandomBits() {
  if (TheSeam().Random != nullptr) return TheSeam().Random();
  static constinit std::uint64_t state = 0;
  static constinit bool seeded = false;
  if (!seeded) {
    // Without the host's random bytes, the clock and the process: a name
    // that is taken only costs another draw.
    if (getrandom(&state, sizeof state, GRND_NONBLOCK) != sizeof state) {
      struct timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      state = static_cast<std::uint64_t>(now.tv_sec) * 1000000007u ^ static_cast<std::uint64_t>(now.tv_nsec) ^
              (static_cast<std::uint64_t>(getpid()) << 40);
    }
    seeded = true;
  }
  std::uint64_t bits = (state += 0x9E3779B97F4A7C15u);
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  return bits ^ (bits >> 31);
}

void DrawName(char (&name)[PrivateNameSize]) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::memcpy(name, ".kolv-", 6);
  std::uint64_t bits = RandomBits();
  for (int i = 21; i >= 6; --i, bits >>= 4) name[i] = Hex[bits & 0xF];
  name[22] = '\0';
}

int Rename(int fromDirectory, const char* from, int toDirectory, const char* to) {
  if (TheSeam().RefuseRename) {
    errno = ENOSYS;
    return -1;
  }
  return renameat(fromDirectory, from, toDirectory, to);
}

int Link(int fromDirectory, const char* from, int toDirectory, const char* to) {
  if (TheSeam().RefuseLink) {
    errno = EPERM;
    return -1;
  }
  return linkat(fromDirectory, from, toDirectory, to, 0);
}

// The private name back as `name`, never replacing what took that name
// meanwhile; without the flag a link back and the private name's unlink.
// 0, or the error that keeps it under its private name.
int MoveBack(int directory, const char* privateName, const char* name) {
  if (RenameNoReplace(directory, privateName, directory, name) == 0) return 0;
  if (errno != EINVAL) return errno;
  if (Link(directory, privateName, directory, name) != 0) return errno;
  unlinkat(directory, privateName, 0);
  return 0;
}

// A private name that is taken draws another; a source that gives taken
// names again and again ends the tries (EEXIST: the file is refused).
constexpr int MostDraws = 16;

}  // namespace

std::string PrivatePathBeside(const std::string& hostPath, const char* privateName) {
  const std::size_t slash = hostPath.rfind('/');
  return (slash == std::string::npos ? std::string() : hostPath.substr(0, slash + 1)) + privateName;
}

bool CopyingRenames::In(int directory, dev_t dev) {
  if (known_ && dev == dev_) return copies_;
  struct statfs fs{};
  copies_ = fstatfs(directory, &fs) == 0 && fs.f_type == OVERLAYFS_SUPER_MAGIC;
  known_ = true;
  dev_ = dev;
  return copies_;
}

int RenameNoReplace(int fromDirectory, const char* from, int toDirectory, const char* to) {
  if (TheSeam().RefuseFlag) {
    errno = EINVAL;
    return -1;
  }
  if (TheSeam().RefuseRename) {
    errno = ENOSYS;
    return -1;
  }
  return renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE);
}

PrivateMove::Outcome PrivateMove::Start(int directory, const char* name, const RecordedIdentity& listed,
                                        const struct statx& now) {
  directory_ = directory;
  error_ = 0;
  InRemoval& removal = TheRemoval();
  removal.Step = InRemoval::Idle;
  removal.Directory = directory;
  removal.Dev = DeviceOf(now);
  removal.Ino = now.stx_ino;
  CopyName(removal.Name, sizeof removal.Name, name);
  AtStep(RemovalStep::Looked);
  // A rename moves the change time: where no birth time tells the entry
  // from one made on its inode, a descriptor of it, checked whole now,
  // holds its inode, and the private name is compared with that.
  const bool born = (now.stx_mask & STATX_BTIME) != 0;
  struct statx pinned{};
  if (!born) {
    pinned_ = OwnedDescriptor(openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!pinned_.IsOpen() || !StatxAt(pinned_.Get(), "", pinned)) {
      error_ = errno;
      return error_ == ENOENT ? Gone : Failed;
    }
    if (!SameIdentity(listed, pinned)) return NotListed;
  }
  AtStep(RemovalStep::Checked);
  int moved = -1;
  for (int draw = 0; draw < MostDraws && moved != 0; ++draw) {
    removal.Step = InRemoval::Idle;
    DrawName(private_);
    std::memcpy(removal.Private, private_, sizeof private_);
    EnterStep(InRemoval::Renaming);
    moved = RenameNoReplace(directory, name, directory, private_);
    if (moved != 0 && errno == EINVAL) {
      // No flag here (NFS, FUSE): the name is one no other program makes,
      // so a plain rename replaces nothing, once it is seen free.
      struct statx taken;
      if (StatxAt(directory, private_, taken)) {
        errno = EEXIST;
      } else if (errno == ENOENT) {
        moved = Rename(directory, name, directory, private_);
      }
    }
    if (moved != 0 && errno != EEXIST) break;
  }
  if (moved != 0) {
    error_ = errno;
    removal.Step = InRemoval::Idle;
    return error_ == ENOENT ? Gone : Refused;
  }
  EnterStep(InRemoval::Renamed);
  AtStep(RemovalStep::Renamed);
  struct statx st;
  const bool there = StatxAt(directory, private_, st);
  const bool same = there && (born ? SameIdentity(listed, st)
                                   : DeviceOf(st) == DeviceOf(pinned) && st.stx_ino == pinned.stx_ino);
  if (!same) {
    EnterStep(InRemoval::RenamingBack);
    AtStep(RemovalStep::Mismatched);
    return Back();
  }
  return Checked;
}

PrivateMove::Outcome PrivateMove::Back() {
  InRemoval& removal = TheRemoval();
  error_ = MoveBack(directory_, private_, removal.Name);
  removal.Step = InRemoval::Idle;
  return error_ == 0 ? NotListed : Kept;
}

bool PrivateMove::PutBack() {
  EnterStep(InRemoval::RenamingBack);
  return Back() == NotListed;
}

int PrivateMove::LinkTo(int toDirectory, const char* to) {
  InRemoval& removal = TheRemoval();
  removal.Step = InRemoval::Renamed;
  removal.LinkDirectory = toDirectory;
  CopyName(removal.LinkName, sizeof removal.LinkName, to);
  EnterStep(InRemoval::Linking);
  AtStep(RemovalStep::Verified);
  const int linked = Link(directory_, private_, toDirectory, to) == 0 ? 0 : errno;
  // Not linked: unchecked as far as a handler can tell, so it goes back.
  if (linked != 0) {
    EnterStep(InRemoval::Renamed);
    return linked;
  }
  AtStep(RemovalStep::Linked);
  return 0;
}

int PrivateMove::Unlink() {
  InRemoval& removal = TheRemoval();
  const bool linked = removal.Step == InRemoval::Linking;
  EnterStep(InRemoval::Unlinking);
  if (!linked) AtStep(RemovalStep::Verified);
  const int unlinked = unlinkat(directory_, private_, 0) == 0 ? 0 : errno;
  if (unlinked != 0) {
    EnterStep(InRemoval::Renamed);
    return unlinked;
  }
  removal.Step = InRemoval::Idle;
  AtStep(RemovalStep::Unlinked);
  return 0;
}

bool FinishRemovalOnSignal() {
  InRemoval& removal = TheRemoval();
  const int step = removal.Step;
  if (step == InRemoval::Idle) return false;
  removal.Step = InRemoval::Idle;
  const bool stays = step == InRemoval::Unlinking ||
                     (step == InRemoval::Linking &&
                      IsEntry(removal.LinkDirectory, removal.LinkName, removal.Dev, removal.Ino));
  if (!stays) {
    // Unchecked, or not linked where it goes: back under its name, if the
    // rename was made at all.
    struct statx st;
    if (StatxAt(removal.Directory, removal.Private, st))
      MoveBack(removal.Directory, removal.Private, removal.Name);
    return true;
  }
  if (IsEntry(removal.Directory, removal.Private, removal.Dev, removal.Ino))
    unlinkat(removal.Directory, removal.Private, 0);
  FinishRecordOnSignal(true);
  return true;
}

void SetRemovalSeam(const RemovalSeam& seam) { TheSeam() = seam; }

}  // namespace kolv
