// Deleting on a real host tree: what only a real file system can show. A
// file replaced after the search, links, host names behind 8.3 names, a
// directory that refuses, and one that went away.

#include <gtest/gtest.h>
#include <stdio.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "verify_fixture.h"

namespace kolv {
namespace {

// Replaced by another file of the same name after the search: the entry is
// no longer the one listed, so it is left alone, silently.
TEST(HostDeletion, AFileReplacedAfterTheSearchIsLeftAlone) {
  VerifyDrives drives(Backend::Host);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\B.BAK");
  drives.AddFile("D:\\WORK\\C.BAK");
  drives.BeforeFirstErase([&drives] {
    // Made before the old one goes, so it cannot take over its inode.
    drives.Tree().AddFile("WORK/B.NEW", "new");
    ASSERT_EQ(rename(drives.HostPath("D:\\WORK\\B.NEW").c_str(),
                     drives.HostPath("D:\\WORK\\B.BAK").c_str()),
              0);
  });
  KolvResult result = RunOn(drives, "*.BAK /N", "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(drives.Erases(), (std::vector<std::string>{"D:\\WORK\\A.BAK 0", "D:\\WORK\\B.BAK 2",
                                                       "D:\\WORK\\C.BAK 0"}));
  ASSERT_TRUE(drives.Tree().Exists("WORK/B.BAK"));
  EXPECT_EQ(drives.Tree().Contents("WORK/B.BAK"), "new");
  EXPECT_FALSE(drives.Tree().Exists("WORK/A.BAK"));
  EXPECT_FALSE(drives.Tree().Exists("WORK/C.BAK"));
}

// Removed and made again under its name after the search, on the very inode
// it had (as ext4 gives it at once): same device, inode and type, but born
// later, so not the file listed. It stays.
TEST(HostDeletion, AFileMadeAgainOnItsOwnInodeIsLeftAlone) {
  VerifyDrives drives(Backend::Host);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\B.BAK");
  bool reused = false;
  drives.BeforeFirstErase([&drives, &reused] { reused = drives.Tree().RecreateOnItsInode("WORK/B.BAK", "new"); });
  KolvResult result = RunOn(drives, "*.BAK /N", "");
  if (!reused) GTEST_SKIP() << "this file system gave the new file another inode";
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(drives.Erases(), (std::vector<std::string>{"D:\\WORK\\A.BAK 0", "D:\\WORK\\B.BAK 2"}));
  ASSERT_TRUE(drives.Tree().Exists("WORK/B.BAK"));
  EXPECT_EQ(drives.Tree().Contents("WORK/B.BAK"), "new");
  EXPECT_FALSE(drives.Tree().Exists("WORK/A.BAK"));
}

// A link is deleted as itself: what it points to stays, a directory with
// everything in it included.
TEST(HostDeletion, ALinkIsDeletedAndItsTargetKept) {
  VerifyDrives drives(Backend::Host);
  drives.Tree().AddFile("KEEP.DAT", "keep");
  drives.Tree().AddFile("KEEPDIR/INSIDE.BAK", "inside");
  drives.Tree().AddSymlink("WORK/FILE.BAK", "../KEEP.DAT");
  drives.Tree().AddSymlink("WORK/DIR.BAK", "../KEEPDIR");
  drives.Tree().AddSymlink("WORK/GONE.BAK", "../NOWHERE");
  KolvResult result = RunOn(drives, "*.BAK /S", "y");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(WorkRows(result.waits[0]),
            Rows({"D:\\WORK\\", "   DIR.BAK", "   FILE.BAK", "   GONE.BAK", "",
                  "Delete these files? [Y/N]"}));
  EXPECT_FALSE(drives.Tree().Exists("WORK/FILE.BAK"));
  EXPECT_FALSE(drives.Tree().Exists("WORK/DIR.BAK"));
  EXPECT_FALSE(drives.Tree().Exists("WORK/GONE.BAK"));
  EXPECT_EQ(drives.Tree().Contents("KEEP.DAT"), "keep");
  EXPECT_EQ(drives.Tree().Contents("KEEPDIR/INSIDE.BAK"), "inside");
}

// Host names that are no 8.3 names are listed and erased under their short
// names, and the host entries behind them go.
TEST(HostDeletion, HostNamesAreErasedThroughTheirShortNames) {
  VerifyDrives drives(Backend::Host);
  drives.Tree().AddFile("WORK/Long File Name.bak");
  drives.Tree().AddFile("WORK/a.bak");
  drives.Tree().AddFile("WORK/keep.txt");
  KolvResult result = RunOn(drives, "*.BAK", "y");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(WorkRows(result.waits[0]),
            Rows({"D:\\WORK\\", "   LONGFI~1.BAK  Long File Name.bak", "   A.BAK", "",
                   "Delete these files? [Y/N]"}));
  EXPECT_EQ(drives.Erases(),
            (std::vector<std::string>{"D:\\WORK\\LONGFI~1.BAK 0", "D:\\WORK\\A.BAK 0"}));
  EXPECT_FALSE(drives.Tree().Exists("WORK/Long File Name.bak"));
  EXPECT_FALSE(drives.Tree().Exists("WORK/a.bak"));
  EXPECT_TRUE(drives.Tree().Exists("WORK/keep.txt"));
}

// A directory whose entries may not be removed: the first file in it is
// refused, the run ends there.
TEST(HostDeletion, ADirectoryWithoutWritePermissionRefuses) {
  if (geteuid() == 0) GTEST_SKIP() << "root may remove entries of any directory";
  VerifyDrives drives(Backend::Host);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\RO\\X.BAK");
  drives.AddFile("D:\\WORK\\Z\\Y.BAK");
  drives.Tree().MakeReadOnly("WORK/RO");
  KolvResult result = RunOn(drives, "*.BAK /S /N", "");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Erase : access denied (D:\\WORK\\RO\\X.BAK)\n");
  EXPECT_FALSE(drives.Tree().Exists("WORK/A.BAK"));
  EXPECT_TRUE(drives.Tree().Exists("WORK/RO/X.BAK"));
  EXPECT_TRUE(drives.Tree().Exists("WORK/Z/Y.BAK"));
}

// The directory itself went after the search: that is no missing file but a
// missing path, and the run ends with the report.
TEST(HostDeletion, ADirectoryRemovedAfterTheSearchEndsTheRun) {
  VerifyDrives drives(Backend::Host);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\OLD\\X.BAK");
  drives.AddFile("D:\\WORK\\Z\\Y.BAK");
  drives.BeforeFirstErase([&drives] { drives.Tree().Remove("WORK/OLD"); });
  KolvResult result = RunOn(drives, "*.BAK /S /N", "");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Erase : path not found (D:\\WORK\\OLD\\X.BAK)\n");
  EXPECT_FALSE(drives.Tree().Exists("WORK/A.BAK"));
  EXPECT_TRUE(drives.Tree().Exists("WORK/Z/Y.BAK"));
}

// From the `at`-th find first of the run on (0: from the first erase on), no
// descriptor can be opened: the limit drops below every one the process
// holds. Put back when it goes.
class DescriptorsRunOut : public ForwardingFiles {
 public:
  DescriptorsRunOut(FileServices& inner, int at) : ForwardingFiles(inner), at_(at) {}
  ~DescriptorsRunOut() override {
    if (ranOut_) setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorsRunOut(const DescriptorsRunOut&) = delete;
  DescriptorsRunOut& operator=(const DescriptorsRunOut&) = delete;

  int FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) override {
    if (++finds_ == at_) RunOut();
    return ForwardingFiles::FindFirst(pattern, mask, rec);
  }
  int Erase(const char* name) override {
    if (at_ == 0) RunOut();
    return ForwardingFiles::Erase(name);
  }

 private:
  void RunOut() {
    if (ranOut_) return;
    int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(lowest);
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(lowest);
    ranOut_ = setrlimit(RLIMIT_NOFILE, &limit) == 0;
  }

  int at_;
  int finds_ = 0;
  bool ranOut_ = false;
  rlimit saved_{};
};

struct RunOutCase {
  const char* name;
  int at;
  const char* report;
};

class HostDescriptorsRunOut : public ::testing::TestWithParam<RunOutCase> {};

// Descriptors run out in the middle of the walk, or at the first erase: the
// run ends with the report and nothing is deleted, even with /N. Never a
// short list taken for the whole one.
TEST_P(HostDescriptorsRunOut, TheRunEndsWithTheReportAndNothingIsDeleted) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime opens descriptors of its own (a pipe for each check of "
                  "a dynamic type), which are not to be had here";
#endif
  VerifyDrives drives(Backend::Host);
  const char* files[] = {"D:\\WORK\\A.BAK", "D:\\WORK\\ONE\\B.BAK", "D:\\WORK\\TWO\\C.BAK",
                         "D:\\WORK\\TWO\\DEEP\\D.BAK"};
  for (const char* file : files) drives.AddFile(file);
  KolvResult result;
  {
    DescriptorsRunOut runOut(*drives.Start(), GetParam().at);
    result = RunKolvInProcess("*.BAK /S /N", &runOut, "");
  }
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, std::string(GetParam().report) + "\n");
  for (const char* file : files) EXPECT_TRUE(drives.Exists(file)) << file;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, HostDescriptorsRunOut,
    ::testing::Values(RunOutCase{"InTheWalk", 4, "FindFirst : too many open files"},
                      RunOutCase{"AtTheFirstErase", 0, "Erase : too many open files (D:\\WORK\\A.BAK)"}),
    [](const ::testing::TestParamInfo<RunOutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
