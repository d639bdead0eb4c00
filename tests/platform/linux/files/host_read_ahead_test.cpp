// Directories read ahead of the walk: one swapped before the walk enters it
// is not taken over, a growing pool grows during a walk, and the tables the
// threads read are those the walk reads itself.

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

// Every entry of every directory the walk enters, as NAME:AT, with the host
// name of each whose name is a tail name: a directory's table as the walk
// sees it, its order included.
void TableWalk(FileServices& files, const std::string& dir, std::string& seen) {
  SearchRecord rec{};
  for (int code = files.FindFirst((dir + "*.*").c_str(), AllMask, rec); code == DosOk;
       code = files.FindNext(rec)) {
    std::string cells;
    const std::string name = dir + rec.Name;
    seen += name + ":" + std::to_string(rec.Attr);
    if (files.HostName(name.c_str(), cells)) seen += " = " + cells;
    seen += '\n';
  }
  for (int code = files.FindFirstSubdirectory((dir + "*.*").c_str(), rec); code == DosOk;
       code = files.FindNextSubdirectory(rec))
    TableWalk(files, dir + rec.Name + "\\", seen);
}

// The tables the reading threads make are those the walk makes itself for
// the same directories: the same names, 8.3 and tail names, in the same
// order, for colliding long names, dotted names, names that look like tails
// and names that are not ASCII. The threads' run waits until every directory
// below the root was read ahead before the walk takes any. In a child
// process, so that the pool the run chose stays for the tests after this one.
TEST_F(HostFilesTest, TablesReadAheadAreTheTablesTheWalkReads) {
  const std::vector<std::string> names{
      "Long File Name.text", "Long File Name.tex2", "Long File Nameless.txt", "LONGFI~1.TEX",
      "longfi~2.tex", "a.b.c", "..dots.txt", "x.", "report.2024.final.bak", "READ ME.TXT", "read.me",
      "caf\xc3\xa9.txt", "cafe\xcc\x81.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt", "\xff\xfe.bin", "con",
      "CON.txt", "Aux.c", "UPPER.TXT", "upper.txt", "MixedCase.Doc", "-dash-", "x y z"};
  const std::vector<std::string> dirs{"", "Sub Dir One/", "sub.dir.two/", "\xc3\x9cn\xc3\xaf" "code dir/",
                                      "Sub Dir One/Sub Dir One/", "Sub Dir One/Sub Dir Two/",
                                      "sub.dir.two/deep.er/", "plain/"};
  for (const std::string& dir : dirs)
    for (const std::string& name : names) tree_.AddFile(dir + name);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(out[0]);
    std::string seen;
    for (int threads : {0, 4}) {
      SetReadAheadThreads(threads);
      Start();
      SearchRecord walk{};
      if (files_->FindFirstSubdirectory("D:\\*.*", walk) != DosOk) _exit(100);
      WaitForReadAhead();
      TableWalk(*files_, "D:\\", seen);
      seen += '\0';
    }
    _exit(write(out[1], seen.data(), seen.size()) == static_cast<ssize_t>(seen.size()) ? 0 : 101);
  }
  close(out[1]);
  std::string seen;
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, got);
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "100: no walk; 101: not written";
  const std::size_t end = seen.find('\0');
  ASSERT_NE(end, std::string::npos);
  const std::string itself = seen.substr(0, end);
  const std::string ahead = seen.substr(end + 1, seen.size() - end - 2);
  EXPECT_NE(itself.find("D:\\SUBDIR~1\\SUBDIR~2\\LONGFI~3.TEX"), std::string::npos) << itself;
  EXPECT_EQ(ahead, itself);
}

}  // namespace
}  // namespace kolv
