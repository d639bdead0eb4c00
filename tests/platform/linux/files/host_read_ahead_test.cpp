// Directories read ahead of the walk: one swapped before the walk enters it
// is not taken over, and a growing pool grows during a walk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "platform/linux/files/read_ahead.h"
#include "platform/read_ahead_threads.h"
#include "support/host_files_fixture.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// The program's walk with the subdirectory service: per level the files it
// looks for, then each subdirectory in turn.
void SubdirectoryWalk(FileServices& files, const std::string& dir, std::vector<std::string>& listed) {
  SearchRecord rec{};
  for (int code = files.FindFirst((dir + "*.BAK").c_str(), FileMask, rec); code == DosOk;
       code = files.FindNext(rec))
    listed.push_back(dir + rec.Name);
  for (int code = files.FindFirstSubdirectory((dir + "*.*").c_str(), rec); code == DosOk;
       code = files.FindNextSubdirectory(rec))
    SubdirectoryWalk(files, dir + rec.Name + "\\", listed);
}

// Two directories change places, in one step where the file system can.
void SwapDirectories(const TempTree& tree, const std::string& a, const std::string& b) {
  if (renameat2(AT_FDCWD, tree.Path(a).c_str(), AT_FDCWD, tree.Path(b).c_str(), RENAME_EXCHANGE) == 0)
    return;
  ASSERT_EQ(std::rename(tree.Path(a).c_str(), tree.Path(a + ".swap").c_str()), 0);
  ASSERT_EQ(std::rename(tree.Path(b).c_str(), tree.Path(a).c_str()), 0);
  ASSERT_EQ(std::rename(tree.Path(a + ".swap").c_str(), tree.Path(b).c_str()), 0);
}

struct SwapCase {
  const char* name;
  const char* listing;  // the search that lists the root first
  std::uint8_t mask;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class HostSwapTest : public HostFilesTest, public ::testing::WithParamInterface<SwapCase> {};

// Two directories swapped after their parent was listed and before the walk
// enters them are read ahead in their new places, and the walk waits until
// they are: neither is entered, as when it reads them itself. The entries
// were looked at in the listing, or only listed.
TEST_P(HostSwapTest, ADirectorySwappedBeforeTheWalkEntersItIsNotEntered) {
  for (const char* file : {"a/in_a.bak", "b/in_b.bak", "c/in_c.bak"}) tree_.AddFile(file);
  Start();
  Names(GetParam().listing, GetParam().mask);
  SwapDirectories(tree_, "b", "c");
  SearchRecord walk{};
  ASSERT_EQ(files_->FindFirstSubdirectory("D:\\*.*", walk), DosOk);
  EXPECT_STREQ(walk.Name, "A");
  WaitForReadAhead();
  EXPECT_EQ(Names("D:\\A\\*.BAK", FileMask), std::vector<std::string>{"IN_A.BAK"});
  EXPECT_EQ(FirstCode("D:\\B\\*.BAK", FileMask), DosPathNotFound);
  EXPECT_EQ(FirstCode("D:\\C\\*.BAK", FileMask), DosPathNotFound);
  EXPECT_TRUE(tree_.Exists("b/in_c.bak"));
}

INSTANTIATE_TEST_SUITE_P(
    Listings, HostSwapTest,
    ::testing::Values(SwapCase{"EntriesLookedAt", "D:\\*.*", AllMask},
                      SwapCase{"EntriesOnlyListed", "D:\\NONE.TXT", FileMask}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

// The walk comes to a directory being read, with every thread busy, once
// for certain: it looks at its first directory only once a thread has begun
// one, and that thread reads on only once the walk waits for it. A guard
// against a step that never comes lets each go.
void WaitOnceForTheFirstRead(AheadStep step) {
  static std::mutex mutex;
  static std::condition_variable changed;
  static bool begun = false;
  static bool taking = false;
  static bool waiting = false;
  std::unique_lock<std::mutex> lock(mutex);
  const auto guard = std::chrono::seconds(60);
  switch (step) {
    case AheadStep::Begun:
      if (begun) return;
      begun = true;
      changed.notify_all();
      changed.wait_for(lock, guard, [] { return waiting; });
      return;
    case AheadStep::Taking:
      if (taking) return;
      taking = true;
      changed.wait_for(lock, guard, [] { return begun; });
      return;
    case AheadStep::Waiting:
      waiting = true;
      changed.notify_all();
      return;
  }
}

// A pool that starts with one thread and grows on every wait of the walk
// with every thread busy: a walk that waits makes it grow, and still lists
// every file. In a child process, so that the pool the run chose stays for
// the tests after this one.
TEST_F(HostFilesTest, AGrowingPoolGrowsDuringAWalk) {
  constexpr int Directories = 48;
  constexpr int Files = 40;
  for (int d = 0; d < Directories; ++d)
    for (int f = 0; f < Files; ++f)
      tree_.AddFile("dir" + std::to_string(d) + "/file" + std::to_string(f) + ".bak");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetGrowingReadAhead(1, MostReadAheadThreads);
    SetReadAheadSeam(WaitOnceForTheFirstRead);
    Start();
    if (HostFilesInUse().ReadAheadThreads != 1) _exit(100);
    std::vector<std::string> listed;
    SubdirectoryWalk(*files_, "D:\\", listed);
    if (listed.size() != Directories * Files) _exit(101);
    _exit(HostFilesInUse().ReadAheadThreads);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 100) << "100: not one thread at the start; 101: a file not listed";
  EXPECT_GT(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace kolv
