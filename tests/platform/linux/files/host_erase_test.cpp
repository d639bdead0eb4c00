// An erase removes the very entry listed: an entry's identity, and what it
// refuses when the file, its directory or the path to it changed since.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "platform/linux/files/identity.h"
#include "platform/linux/files/table_store.h"
#include "support/host_files_fixture.h"
#include "support/scoped_mount.h"

namespace kolv {
namespace {

TEST_F(HostFilesTest, EraseRemovesTheFileFound) {
  tree_.AddFile("sub/a.bak");
  tree_.AddFile("sub/b.bak");
  Start();
  ASSERT_EQ(Names("D:\\SUB\\*.BAK", FileMask), (std::vector<std::string>{"A.BAK", "B.BAK"}));
  EXPECT_EQ(files_->Erase("D:\\SUB\\A.BAK"), DosOk);
  EXPECT_FALSE(tree_.Exists("sub/a.bak"));
  EXPECT_TRUE(tree_.Exists("sub/b.bak"));
  // Twice: the second finds nothing.
  EXPECT_EQ(files_->Erase("D:\\SUB\\A.BAK"), DosFileNotFound);
  EXPECT_EQ(Names("D:\\SUB\\*.BAK", FileMask), std::vector<std::string>{"B.BAK"});
}

TEST_F(HostFilesTest, EntryReplacedAfterTheSearchIsNotErased) {
  tree_.AddFile("victim.txt", "old");
  tree_.AddFile("gone.txt", "old");
  Start();
  ASSERT_EQ(Names("D:\\*.TXT", FileMask), (std::vector<std::string>{"GONE.TXT", "VICTIM.TXT"}));
  // A new file under the same name (made first, so it is surely another inode).
  tree_.AddFile("victim.new", "new");
  ASSERT_EQ(std::rename(tree_.Path("victim.new").c_str(), tree_.Path("victim.txt").c_str()), 0);
  // And a directory in place of a file.
  tree_.Remove("gone.txt");
  tree_.AddDirectory("gone.txt");
  EXPECT_EQ(files_->Erase("D:\\VICTIM.TXT"), DosFileNotFound);
  EXPECT_EQ(files_->Erase("D:\\GONE.TXT"), DosFileNotFound);
  EXPECT_EQ(tree_.Contents("victim.txt"), "new");
  EXPECT_TRUE(tree_.Exists("gone.txt"));
}

// Removed and made again on the inode it had (ext4 gives it at once): device,
// inode and type are those listed, the birth time is not.
TEST_F(HostFilesTest, AFileMadeAgainOnItsOwnInodeIsNotErased) {
  tree_.AddFile("a.bak", "old");
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  if (!tree_.RecreateOnItsInode("a.bak", "NEW")) GTEST_SKIP() << "this file system gave another inode";
  EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosFileNotFound);
  EXPECT_EQ(tree_.Contents("a.bak"), "NEW");
}

// A file made again once the deletion pass has begun, between two erases, is
// not the one listed: each erase checks its file right before the unlink,
// never earlier on behalf of a later one.
TEST_F(HostFilesTest, AFileMadeAgainAfterThePassBeganIsNotErased) {
  tree_.AddFile("a.bak", "first");
  tree_.AddFile("b.bak", "old");
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), (std::vector<std::string>{"A.BAK", "B.BAK"}));
  ASSERT_EQ(files_->Erase("D:\\A.BAK"), DosOk);
  if (!tree_.RecreateOnItsInode("b.bak", "NEW")) GTEST_SKIP() << "this file system gave another inode";
  EXPECT_EQ(files_->Erase("D:\\B.BAK"), DosFileNotFound);
  EXPECT_EQ(tree_.Contents("b.bak"), "NEW");
}

// The same for the directory the file is in: one made again on the listed
// one's inode is not the one listed, even holding the very file listed (moved
// out and back, so the file's own identity is unchanged).
TEST_F(HostFilesTest, ADirectoryMadeAgainOnItsOwnInodeIsNotErasedIn) {
  tree_.AddFile("sub/a.bak", "old");
  tree_.AddFile("other/b.txt");
  Start();
  ASSERT_EQ(Names("D:\\SUB\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  // Read last, so no descriptor of SUB is kept to hold its inode.
  ASSERT_EQ(Names("D:\\OTHER\\*.TXT", FileMask), std::vector<std::string>{"B.TXT"});
  ASSERT_EQ(std::rename(tree_.Path("sub/a.bak").c_str(), tree_.Path("a.bak").c_str()), 0);
  bool reused = tree_.RecreateDirectoryOnItsInode("sub");
  ASSERT_EQ(std::rename(tree_.Path("a.bak").c_str(), tree_.Path("sub/a.bak").c_str()), 0);
  if (!reused) GTEST_SKIP() << "this file system gave another inode";
  EXPECT_EQ(files_->Erase("D:\\SUB\\A.BAK"), DosFileNotFound);
  EXPECT_TRUE(tree_.Exists("sub/a.bak"));
}

// Where the file system keeps no birth times (ramfs), the change time stands
// in for files; a directory's moves with every entry made or removed in it,
// so a directory is still the one listed after that. A file whose mode
// changed passes for another one and is kept.
TEST_F(HostFilesTest, WithoutBirthTimesTheChangeTimeStandsInForFiles) {
  tree_.AddDirectory("ram");
  ScopedMount ram(tree_.Path("ram"), "ramfs");
  if (!ram.Mounted()) GTEST_SKIP() << "cannot mount a ramfs here (needs root): " << ram.Error();
  for (const char* name : {"ram/sub/a.bak", "ram/sub/b.bak", "ram/sub/c.bak"}) tree_.AddFile(name);
  struct statx st;
  ASSERT_EQ(statx(AT_FDCWD, tree_.Path("ram/sub").c_str(), 0, STATX_BTIME, &st), 0);
  if ((st.stx_mask & STATX_BTIME) != 0) GTEST_SKIP() << "ramfs keeps birth times here";
  const std::string c = tree_.Path("ram/sub/c.bak");
  ASSERT_EQ(statx(AT_FDCWD, c.c_str(), 0, STATX_CTIME, &st), 0);
  const statx_timestamp listed = st.stx_ctime;
  Start();
  ASSERT_EQ(Names("D:\\RAM\\SUB\\*.BAK", FileMask), (std::vector<std::string>{"A.BAK", "B.BAK", "C.BAK"}));
  // The clock of these time stamps is coarse: the mode is changed until the
  // change time has moved on, and the directory is changed after that.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    ASSERT_EQ(chmod(c.c_str(), 0640), 0);
    ASSERT_EQ(statx(AT_FDCWD, c.c_str(), 0, STATX_CTIME, &st), 0);
  } while (st.stx_ctime.tv_sec == listed.tv_sec && st.stx_ctime.tv_nsec == listed.tv_nsec &&
           std::chrono::steady_clock::now() < deadline);
  tree_.AddFile("ram/sub/new.txt");
  EXPECT_EQ(files_->Erase("D:\\RAM\\SUB\\A.BAK"), DosOk);
  EXPECT_EQ(files_->Erase("D:\\RAM\\SUB\\B.BAK"), DosOk);
  EXPECT_EQ(files_->Erase("D:\\RAM\\SUB\\C.BAK"), DosFileNotFound);
  EXPECT_FALSE(tree_.Exists("ram/sub/a.bak"));
  EXPECT_FALSE(tree_.Exists("ram/sub/b.bak"));
  EXPECT_TRUE(tree_.Exists("ram/sub/c.bak"));
}

struct IdentityCase {
  const char* name;
  void (*change)(struct statx& st);
  bool same;
};

class HostIdentityTest : public HostFilesTest, public ::testing::WithParamInterface<IdentityCase> {};

// What an entry is recorded as when it is first looked at, and checked
// against before it is erased: device, inode, type and birth time, as one
// statx gives them. Any of them changed is another entry; the change time
// stands in for a birth time only where the file system gives none at all.
TEST_P(HostIdentityTest, AnEntryIsItsDeviceInodeTypeAndBirthTime) {
  tree_.AddFile("a.bak");
  TableStore tables;
  HostTable* table = tables.ReadRoot(tree_.Root()).Table;
  ASSERT_NE(table, nullptr);
  std::uint32_t entry = FindHostName(table, "a.bak");
  ASSERT_NE(entry, NoEntry);
  int error = 0;
  ASSERT_EQ(tables.Stat(table, entry, error), DosOk);
  struct statx now;
  ASSERT_TRUE(StatxAt(AT_FDCWD, tree_.Path("a.bak").c_str(), now));
  if ((now.stx_mask & STATX_BTIME) == 0) GTEST_SKIP() << "this file system keeps no birth times";
  GetParam().change(now);
  EXPECT_EQ(SameEntry(table, entry, now), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HostIdentityTest,
    ::testing::Values(
        IdentityCase{"None", [](struct statx&) {}, true},
        IdentityCase{"ModeAndTimesButTheBirthTime",
                     [](struct statx& st) {
                       st.stx_mode ^= S_IWUSR;
                       st.stx_ctime.tv_sec += 10;
                       st.stx_mtime.tv_sec += 10;
                       st.stx_nlink += 1;
                     },
                     true},
        IdentityCase{"Device", [](struct statx& st) { st.stx_dev_minor += 1; }, false},
        IdentityCase{"Inode", [](struct statx& st) { st.stx_ino += 1; }, false},
        IdentityCase{"Type", [](struct statx& st) { st.stx_mode = (st.stx_mode & ~S_IFMT) | S_IFLNK; }, false},
        IdentityCase{"BirthNanosecond", [](struct statx& st) { st.stx_btime.tv_nsec ^= 1; }, false},
        IdentityCase{"BirthSecond", [](struct statx& st) { st.stx_btime.tv_sec += 1; }, false},
        IdentityCase{"NoBirthTimeGiven", [](struct statx& st) { st.stx_mask &= ~STATX_BTIME; }, false}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

TEST_F(HostFilesTest, VanishedFileGivesFileNotFound) {
  tree_.AddFile("a.txt");
  Start();
  ASSERT_EQ(Names("D:\\*.TXT", FileMask), std::vector<std::string>{"A.TXT"});
  tree_.Remove("a.txt");
  EXPECT_EQ(files_->Erase("D:\\A.TXT"), DosFileNotFound);
}

TEST_F(HostFilesTest, ReadOnlyFileAndDirectoryAreRefused) {
  tree_.AddFile("ro.txt", "keep");
  tree_.MakeReadOnly("ro.txt");
  tree_.AddDirectory("sub");
  Start();
  ASSERT_EQ(Names("D:\\*.*", AllMask), (std::vector<std::string>{"RO.TXT", "SUB"}));
  EXPECT_EQ(files_->Erase("D:\\RO.TXT"), DosAccessDenied);
  EXPECT_EQ(files_->Erase("D:\\SUB"), DosAccessDenied);
  EXPECT_EQ(tree_.Contents("ro.txt"), "keep");
  EXPECT_TRUE(tree_.Exists("sub"));
}

TEST_F(HostFilesTest, MissingDirectoryGivesPathNotFound) {
  tree_.AddFile("sub/x.txt");
  Start();
  ASSERT_EQ(Names("D:\\SUB\\*.TXT", FileMask), std::vector<std::string>{"X.TXT"});
  tree_.Remove("sub");
  EXPECT_EQ(files_->Erase("D:\\SUB\\X.TXT"), DosPathNotFound);
  EXPECT_EQ(files_->Erase("D:\\NOSUCH\\X.TXT"), DosPathNotFound);
  EXPECT_EQ(files_->Erase("Q:\\X.TXT"), DosPathNotFound);
}

TEST_F(HostFilesTest, DirectoryReplacedByALinkIsNotFollowed) {
  tree_.AddFile("sub/x.txt", "keep");
  Start();
  ASSERT_EQ(Names("D:\\SUB\\*.TXT", FileMask), std::vector<std::string>{"X.TXT"});
  ASSERT_EQ(std::rename(tree_.Path("sub").c_str(), tree_.Path("elsewhere").c_str()), 0);
  tree_.AddSymlink("sub", "elsewhere");
  EXPECT_EQ(files_->Erase("D:\\SUB\\X.TXT"), DosPathNotFound);
  EXPECT_EQ(tree_.Contents("elsewhere/x.txt"), "keep");
}

// A path that shares its directories with the one resolved last is still
// resolved name by name: a directory on the way that is no longer the one
// listed (here replaced by a file, and that erased) is no path.
TEST_F(HostFilesTest, APathResolvedLastNamesNoDirectoryThatWentSince) {
  tree_.AddFile("top/sub/deep/x.txt");
  tree_.AddFile("top/sub/y.txt");
  Start();
  ASSERT_EQ(Names("D:\\TOP\\SUB\\DEEP\\*.TXT", FileMask), std::vector<std::string>{"X.TXT"});
  ASSERT_EQ(Names("D:\\TOP\\SUB\\*.*", AllMask),
            (std::vector<std::string>{".", "..", "DEEP", "Y.TXT"}));
  tree_.Remove("top/sub/deep");
  tree_.AddFile("top/sub/deep");
  EXPECT_EQ(files_->Erase("D:\\TOP\\SUB\\DEEP"), DosFileNotFound);
  EXPECT_EQ(FirstCode("D:\\TOP\\SUB\\DEEP\\*.TXT", FileMask), DosPathNotFound);
  EXPECT_EQ(files_->Erase("D:\\TOP\\SUB\\DEEP\\X.TXT"), DosPathNotFound);
  EXPECT_TRUE(tree_.Exists("top/sub/deep"));
  EXPECT_EQ(Names("D:\\TOP\\SUB\\*.TXT", FileMask), std::vector<std::string>{"Y.TXT"});
}

// Two erases in one directory: what happens to the directory between them
// counts as it would for the first.
TEST_F(HostFilesTest, ADirectoryRemovedBetweenTwoErasesGivesPathNotFound) {
  tree_.AddFile("sub/a.txt");
  tree_.AddFile("sub/b.txt");
  Start();
  ASSERT_EQ(Names("D:\\SUB\\*.TXT", FileMask), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  ASSERT_EQ(files_->Erase("D:\\SUB\\A.TXT"), DosOk);
  tree_.Remove("sub");
  EXPECT_EQ(files_->Erase("D:\\SUB\\B.TXT"), DosPathNotFound);
}

// A directory moved away after a first erase in it is still the directory
// that was listed: its listed file goes with the second erase, a link put in
// its place is not followed, and nothing it points to is touched.
TEST_F(HostFilesTest, ADirectoryMovedBetweenTwoErasesIsNeverFollowedThroughALink) {
  tree_.AddFile("sub/a.txt");
  tree_.AddFile("sub/b.txt", "listed");
  tree_.AddFile("outside/b.txt", "outside");
  Start();
  ASSERT_EQ(Names("D:\\SUB\\*.TXT", FileMask), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  ASSERT_EQ(files_->Erase("D:\\SUB\\A.TXT"), DosOk);
  ASSERT_EQ(std::rename(tree_.Path("sub").c_str(), tree_.Path("moved").c_str()), 0);
  tree_.AddSymlink("sub", "outside");
  EXPECT_EQ(files_->Erase("D:\\SUB\\B.TXT"), DosOk);
  EXPECT_FALSE(tree_.Exists("moved/b.txt"));
  EXPECT_EQ(tree_.Contents("outside/b.txt"), "outside");
}

// A directory swapped for another real one between the search and the erase:
// even a hard link there to the very file that was listed is not unlinked.
TEST_F(HostFilesTest, ADirectorySwappedForAnotherIsNotErasedIn) {
  tree_.AddFile("sub/x.txt", "listed");
  Start();
  ASSERT_EQ(Names("D:\\SUB\\*.TXT", FileMask), std::vector<std::string>{"X.TXT"});
  ASSERT_EQ(std::rename(tree_.Path("sub").c_str(), tree_.Path("moved").c_str()), 0);
  tree_.AddDirectory("sub");
  ASSERT_EQ(link(tree_.Path("moved/x.txt").c_str(), tree_.Path("sub/x.txt").c_str()), 0);
  EXPECT_EQ(files_->Erase("D:\\SUB\\X.TXT"), DosFileNotFound);
  EXPECT_EQ(tree_.Contents("sub/x.txt"), "listed");
  EXPECT_EQ(tree_.Contents("moved/x.txt"), "listed");
}

// The DOS code, and the host's error behind it for the record.
TEST_F(HostFilesTest, DirectoryWithoutWritePermissionRefusesErase) {
  tree_.AddFile("locked/f.txt", "keep");
  tree_.MakeReadOnly("locked");
  ASSERT_EQ(chmod(tree_.Root().c_str(), 0755), 0);
  // As root every permission is granted: the check runs as nobody then.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    FileServices& files = StartHostFiles({HostDrive{'D', tree_.Root(), ""}}, 'D');
    SearchRecord rec{};
    if (files.FindFirst("D:\\LOCKED\\F.TXT", FileMask, rec) != DosOk) _exit(101);
    if (files.Erase("D:\\LOCKED\\F.TXT") != DosAccessDenied) _exit(102);
    _exit(files.EraseError() == EACCES ? 0 : 103);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot drop root privileges here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "102: not access denied; 103: not EACCES";
  EXPECT_EQ(tree_.Contents("locked/f.txt"), "keep");
}

}  // namespace
}  // namespace kolv
