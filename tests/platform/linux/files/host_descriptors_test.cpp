// Few descriptors: a walk deeper than the descriptors left, calls with none
// to be had, and the retry once the kept ones are closed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "support/host_files_fixture.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// The lowest descriptor not open: every one below it is taken.
int LowestFreeDescriptor() {
  int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(descriptor);
  return descriptor;
}

// Lets the process open `spare` descriptors more than it has open now (or
// had open when `from` was the lowest free one), until it goes.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(int spare, int from = LowestFreeDescriptor()) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(from + spare);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  rlimit saved_{};
};

// A tree deeper than the descriptors left: the searches of the levels above
// hold descriptors, which are let go and opened again as needed, so no
// directory is taken for empty.
TEST_F(HostFilesTest, AWalkWithThreeDescriptorsToSpareFindsEveryFile) {
  std::string dir;
  std::size_t files = 0;
  for (int level = 0; level < 8; ++level) {
    dir += "d" + std::to_string(level) + "/";
    for (int i = 0; i < 3; ++i, ++files) tree_.AddFile(dir + "f" + std::to_string(i) + ".bak");
    tree_.AddFile(dir + "side/s.bak");
    ++files;
  }
  Start();
  std::vector<std::string> listed;
  std::size_t peak = 0;
  {
    DescriptorLimit limit(3);
    Walk(*files_, "D:\\", listed, peak);
  }
  EXPECT_EQ(listed.size(), files);
}

struct NoDescriptorCase {
  const char* name;
  int (*call)(FileServices& files);
};

// With no descriptor to be had the services say so (too many open files),
// never "no such file" or "access denied", and erase nothing.
class HostNoDescriptorTest : public HostFilesTest, public ::testing::WithParamInterface<NoDescriptorCase> {};

TEST_P(HostNoDescriptorTest, TheCallSaysTooManyOpenFiles) {
  tree_.AddFile("sub/a.bak");
  tree_.AddFile("work/b.bak");
  Start("work");
  // The file to erase is listed first, and its search is over.
  ASSERT_EQ(Names("D:\\SUB\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  int code;
  {
    DescriptorLimit limit(0);
    code = GetParam().call(*files_);
  }
  EXPECT_EQ(code, DosTooManyOpenFiles);
  EXPECT_TRUE(tree_.Exists("sub/a.bak"));
  // With descriptors again, all is as before.
  EXPECT_EQ(GetParam().call(*files_), DosOk);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HostNoDescriptorTest,
    ::testing::Values(
        NoDescriptorCase{"FindFirstInADirectoryNotRead",
                         [](FileServices& files) {
                           SearchRecord rec{};
                           return files.FindFirst("D:\\WORK\\*.BAK", FileMask, rec);
                         }},
        NoDescriptorCase{"GetDir",
                         [](FileServices& files) {
                           char dir[PathSize];
                           return files.GetDir(0, dir, sizeof dir);
                         }},
        NoDescriptorCase{"Erase", [](FileServices& files) { return files.Erase("D:\\SUB\\A.BAK"); }}),
    [](const ::testing::TestParamInfo<NoDescriptorCase>& info) { return std::string(info.param.name); });

struct RetryCase {
  const char* name;
  // What the call goes on from, done while descriptors are to be had.
  void (*prepare)(FileServices& files, TempTree& tree, SearchRecord& rec);
  // The call, with what it gave (a name, or the directory).
  int (*call)(FileServices& files, SearchRecord& rec, std::string& given);
  const char* given;
  const char* erased;  // the file it erases, or nullptr
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

// A call runs out of descriptors: every kept one is closed and it is tried
// once more. The descriptors of the earlier levels were closed before, by a
// call that ran out too; searches running in the root and four directories
// hold one each, opened one after another with no gap between them.
class HostRetryTest : public HostFilesTest, public ::testing::WithParamInterface<RetryCase> {
 protected:
  void Prepare() {
    for (const char* file : {"sub/a.bak", "sub/b.bak", "work/w.bak", "spent/s.bak"}) tree_.AddFile(file);
    for (int i = 0; i < 4; ++i) tree_.AddFile("hold" + std::to_string(i) + "/h.txt");
    Start("work");
    // The sanitizers' runtime checks the object of a virtual call through a
    // pipe the first time it meets its type: met here, while descriptors
    // can be had.
    files_->CurrentDrive();
    base_ = LowestFreeDescriptor();
    GetParam().prepare(*files_, tree_, rec_);
    {
      DescriptorLimit none(0, base_);
      ASSERT_EQ(FirstCode("D:\\SPENT\\*.*", AllMask), DosTooManyOpenFiles);
    }
    ASSERT_EQ(files_->FindFirst("D:\\*.*", AllMask, holds_[0]), DosOk);
    for (int i = 0; i < 4; ++i) {
      std::string pattern = "D:\\HOLD" + std::to_string(i) + "\\*.*";
      ASSERT_EQ(files_->FindFirst(pattern.c_str(), AllMask, holds_[i + 1]), DosOk);
    }
  }

  int base_ = 0;  // the lowest descriptor free once the services started
  SearchRecord rec_{};
  SearchRecord holds_[5]{};
};

TEST_P(HostRetryTest, TheCallSucceedsOnceTheKeptDescriptorsAreClosed) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  std::string given;
  int code;
  {
    DescriptorLimit limit(0);
    code = GetParam().call(*files_, rec_, given);
  }
  ASSERT_EQ(code, DosOk);
  EXPECT_EQ(given, GetParam().given);
  if (GetParam().erased != nullptr) {
    EXPECT_FALSE(tree_.Exists(GetParam().erased));
  }
}

// With none to be had even so, the call says so: never a file taken for
// gone, nor a table changed since it was read searched as it was.
TEST_P(HostRetryTest, WithNoneToBeHadTheCallSaysTooManyOpenFiles) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  int code;
  {
    DescriptorLimit none(0, base_);
    std::string given;
    code = GetParam().call(*files_, rec_, given);
  }
  EXPECT_EQ(code, DosTooManyOpenFiles);
  if (GetParam().erased != nullptr) {
    EXPECT_TRUE(tree_.Exists(GetParam().erased));
  }
}

void NothingBefore(FileServices&, TempTree&, SearchRecord&) {}

int FindFirstGiving(FileServices& files, const char* pattern, SearchRecord& rec, std::string& given) {
  int code = files.FindFirst(pattern, FileMask, rec);
  if (code == DosOk) given = rec.Name;
  return code;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HostRetryTest,
    ::testing::Values(
        RetryCase{"FindFirstInADirectoryNotRead", NothingBefore,
                  [](FileServices& files, SearchRecord& rec, std::string& given) {
                    return FindFirstGiving(files, "D:\\WORK\\*.BAK", rec, given);
                  },
                  "W.BAK", nullptr},
        RetryCase{"FindNextToAFileNotLookedAt",
                  [](FileServices& files, TempTree&, SearchRecord& rec) {
                    ASSERT_EQ(files.FindFirst("D:\\SUB\\*.BAK", FileMask, rec), DosOk);
                    ASSERT_STREQ(rec.Name, "A.BAK");
                  },
                  [](FileServices& files, SearchRecord& rec, std::string& given) {
                    int code = files.FindNext(rec);
                    if (code == DosOk) given = rec.Name;
                    return code;
                  },
                  "B.BAK", nullptr},
        RetryCase{"FindFirstInADirectoryChangedSince",
                  [](FileServices& files, TempTree& tree, SearchRecord&) {
                    // Listed to its end: no search runs in it, so it is read again.
                    SearchRecord listing{};
                    ASSERT_EQ(files.FindFirst("D:\\SUB\\A.BAK", FileMask, listing), DosOk);
                    ASSERT_EQ(files.FindNext(listing), DosNoMoreFiles);
                    ASSERT_EQ(files.Erase("D:\\SUB\\A.BAK"), DosOk);
                    tree.AddFile("sub/c.bak");
                  },
                  [](FileServices& files, SearchRecord& rec, std::string& given) {
                    return FindFirstGiving(files, "D:\\SUB\\C.BAK", rec, given);
                  },
                  "C.BAK", nullptr},
        RetryCase{"GetDir", NothingBefore,
                  [](FileServices& files, SearchRecord&, std::string& given) {
                    char dir[PathSize];
                    int code = files.GetDir(0, dir, sizeof dir);
                    if (code == DosOk) given = dir;
                    return code;
                  },
                  "WORK", nullptr},
        RetryCase{"Erase",
                  [](FileServices& files, TempTree&, SearchRecord& rec) {
                    ASSERT_EQ(files.FindFirst("D:\\SUB\\A.BAK", FileMask, rec), DosOk);
                  },
                  [](FileServices& files, SearchRecord&, std::string&) {
                    return files.Erase("D:\\SUB\\A.BAK");
                  },
                  "", "sub/a.bak"}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// The retry closes the read-ahead's descriptors too, for good: its threads
// end, and the walk reads every directory itself from there on. In a child
// process, so that the pool the run chose stays for the tests after this one.
TEST_F(HostFilesTest, TheRetryEndsTheReadingThreads) {
  for (int i = 0; i < 4; ++i) tree_.AddFile("dirs/d" + std::to_string(i) + "/f.bak");
  tree_.AddFile("work/w.bak");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetReadAheadThreads(2);
    Start();
    // A walk below DIRS: its subdirectories are read ahead, WORK is not.
    SearchRecord walk{};
    if (files_->FindFirstSubdirectory("D:\\DIRS\\*.*", walk) != DosOk) _exit(100);
    if (HostFilesInUse().ReadAheadThreads != 2) _exit(101);
    int code;
    {
      DescriptorLimit none(0);
      code = FirstCode("D:\\WORK\\*.BAK", FileMask);
    }
    if (code != DosTooManyOpenFiles) _exit(102);
    _exit(HostFilesInUse().ReadAheadThreads);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 100)
      << "100: no walk; 101: not two threads before; 102: the call did not run out";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "reading threads left after the retry";
}

}  // namespace
}  // namespace kolv
