#include "platform/linux/files/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/identity.h"
#include "platform/linux/files/table_store.h"
#include "support/scoped_mount.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

constexpr std::uint8_t FileMask = 0x06;
constexpr std::uint8_t AllMask = 0x16;

std::string Entry(const SearchRecord& rec) {
  char attr[8];
  std::snprintf(attr, sizeof attr, ":%02X", rec.Attr);
  return std::string(rec.Name) + attr;
}

class HostFilesTest : public ::testing::Test {
 protected:
  // Drive D: on the tree, current directory `current` (a host path in it).
  FileServices& Start(const std::string& current = "") {
    files_ = &StartHostFiles({HostDrive{'D', tree_.Root(), current}}, 'D');
    return *files_;
  }

  // Every entry a search gives, as NAME:AT (attribute in hex).
  std::vector<std::string> Find(const std::string& pattern, std::uint8_t mask) {
    std::vector<std::string> found;
    SearchRecord rec{};
    for (int code = files_->FindFirst(pattern.c_str(), mask, rec); code == DosOk;
         code = files_->FindNext(rec))
      found.push_back(Entry(rec));
    return found;
  }

  std::vector<std::string> Names(const std::string& pattern, std::uint8_t mask) {
    std::vector<std::string> names;
    for (const std::string& entry : Find(pattern, mask)) names.push_back(entry.substr(0, entry.find(':')));
    return names;
  }

  int FirstCode(const std::string& pattern, std::uint8_t mask) {
    SearchRecord rec{};
    return files_->FindFirst(pattern.c_str(), mask, rec);
  }

  std::string GetDir(std::uint8_t drive, int& code) {
    char dir[PathSize];
    std::memset(dir, 'X', sizeof dir);
    code = files_->GetDir(drive, dir, sizeof dir);
    return code == DosOk ? std::string(dir) : std::string();
  }

  TempTree tree_;
  FileServices* files_ = nullptr;
};

// ---- short names ----

TEST_F(HostFilesTest, EntriesShowUnderShortNamesInHostOrder) {
  for (const char* name : {"Long File Name.text", "readme.md", "README.MD", ".bashrc", "my file.txt",
                           "caf\xc3\xa9.txt", "a.b.c", "con"})
    tree_.AddFile(name);
  tree_.AddDirectory("sub dir");
  Start();
  EXPECT_EQ(Names("D:\\*.*", AllMask),
            (std::vector<std::string>{"BASHRC~1", "LONGFI~1.TEX", "README.MD", "AB~1.C", "CAF__~1.TXT",
                                      "CON~1", "MYFILE~1.TXT", "README~1.MD", "SUBDIR~1"}));
  // Directories are named by their short names too, and only by them.
  tree_.AddFile("sub dir/inner.txt");
  EXPECT_EQ(Names("D:\\SUBDIR~1\\*.TXT", FileMask), std::vector<std::string>{"INNER.TXT"});
  EXPECT_EQ(FirstCode("D:\\SUB DIR\\*.TXT", FileMask), DosPathNotFound);
}

TEST_F(HostFilesTest, NamesStayFixedForTheRunAfterDeletionsAndNewEntries) {
  tree_.AddFile("Long File Name.text", "old");
  tree_.AddFile("Long Name Two.text");
  tree_.AddFile("zeta.txt");
  Start();
  const std::vector<std::string> before{"LONGFI~1.TEX", "LONGNA~1.TEX", "ZETA.TXT"};
  ASSERT_EQ(Names("D:\\*.*", FileMask), before);
  EXPECT_EQ(Names("D:\\*.*", FileMask), before);

  ASSERT_EQ(files_->Erase("D:\\LONGFI~1.TEX"), DosOk);
  EXPECT_FALSE(tree_.Exists("Long File Name.text"));
  // The same host name again, and another that collides; and a file replaced
  // by another under its name.
  tree_.AddFile("Long File Name.text", "new");
  tree_.AddFile("Long File Name.tex2");
  tree_.AddFile("zeta.new", "new");
  ASSERT_EQ(std::rename(tree_.Path("zeta.new").c_str(), tree_.Path("zeta.txt").c_str()), 0);
  EXPECT_EQ(Names("D:\\*.*", FileMask),
            (std::vector<std::string>{"LONGFI~2.TEX", "LONGFI~3.TEX", "LONGNA~1.TEX", "ZETA~1.TXT"}));
  // The old names still mean the files that went, never the new ones.
  EXPECT_EQ(files_->Erase("D:\\LONGFI~1.TEX"), DosFileNotFound);
  EXPECT_EQ(files_->Erase("D:\\ZETA.TXT"), DosFileNotFound);
  EXPECT_EQ(tree_.Contents("Long File Name.text"), "new");
  EXPECT_EQ(tree_.Contents("zeta.txt"), "new");
}

TEST_F(HostFilesTest, LookupIsOnlyByTheShortName) {
  tree_.AddFile("Long File Name.text");
  tree_.AddFile("readme.md");
  Start();
  EXPECT_EQ(files_->Erase("D:\\LONG FILE NAME.TEXT"), DosFileNotFound);
  EXPECT_EQ(files_->Erase("D:\\Long File Name.text"), DosFileNotFound);
  EXPECT_TRUE(tree_.Exists("Long File Name.text"));
  // DOS names themselves are taken in either case.
  EXPECT_EQ(files_->Erase("D:\\readme.md"), DosOk);
  EXPECT_FALSE(tree_.Exists("readme.md"));
}

// ---- attributes and the find-first rule ----

struct MaskCase {
  std::uint8_t Mask;
  std::vector<std::string> Found;
};

class HostAttributeTest : public HostFilesTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(HostAttributeTest, MaskSelectsByHiddenSystemAndDirectoryBits) {
  tree_.AddFile("plain.txt", "12345");
  tree_.AddFile(".hidden");
  tree_.AddFile("ro.txt");
  tree_.MakeReadOnly("ro.txt");
  tree_.AddDirectory("sub");
  tree_.AddDirectory(".hdir");
  tree_.AddSymlink("link", "plain.txt");
  Start();
  EXPECT_EQ(Find("D:\\*.*", GetParam().Mask), GetParam().Found);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, HostAttributeTest,
    ::testing::Values(
        MaskCase{0x00, {"LINK:20", "PLAIN.TXT:20", "RO.TXT:21"}},
        MaskCase{0x02, {"HIDDEN~1:22", "LINK:20", "PLAIN.TXT:20", "RO.TXT:21"}},
        MaskCase{0x06, {"HIDDEN~1:22", "LINK:20", "PLAIN.TXT:20", "RO.TXT:21"}},
        MaskCase{0x07, {"HIDDEN~1:22", "LINK:20", "PLAIN.TXT:20", "RO.TXT:21"}},
        MaskCase{0x10, {"LINK:20", "PLAIN.TXT:20", "RO.TXT:21", "SUB:10"}},
        MaskCase{0x16, {"HDIR~1:12", "HIDDEN~1:22", "LINK:20", "PLAIN.TXT:20", "RO.TXT:21", "SUB:10"}}));

// The whole record, for comparing what two searches give.
std::string WholeRecord(const SearchRecord& rec) {
  char fields[48];
  std::snprintf(fields, sizeof fields, ":%02X:%04X:%04X:%u", rec.Attr, rec.Time, rec.Date, rec.Size);
  return std::string(rec.Name) + fields;
}

// The subdirectory service gives, record for record, what a walk keeps of a
// search with mask 16h: attribute exactly 10h, no dots. Hidden directories,
// mount points, files, links to directories and special files are left out.
TEST_F(HostFilesTest, SubdirectoriesAreTheAllEntriesSearchsPlainDirectories) {
  for (const char* dir : {"top", "top/sub", "top/Long Directory Name", "top/.hidden", "top/con",
                          "top/mnt", "top/readme.d", "other"})
    tree_.AddDirectory(dir);
  for (const char* file : {"top/a.txt", "top/zz", "top/.dotfile", "top/ro"}) tree_.AddFile(file);
  tree_.MakeReadOnly("top/ro");
  tree_.AddSymlink("top/dirlink", "sub");
  tree_.AddSymlink("top/dangling", "nowhere");
  tree_.AddFifo("top/fifo");
  ScopedMount mount(tree_.Path("top/mnt"));
  Start();
  for (const char* dir : {"D:\\", "D:\\TOP\\"}) {
    std::string pattern = std::string(dir) + "*.*";
    std::vector<std::string> kept;
    SearchRecord rec{};
    for (int code = files_->FindFirst(pattern.c_str(), AllMask, rec); code == DosOk;
         code = files_->FindNext(rec))
      if (rec.Attr == AttrDirectory && std::strcmp(rec.Name, ".") != 0 && std::strcmp(rec.Name, "..") != 0)
        kept.push_back(WholeRecord(rec));
    std::vector<std::string> given;
    for (int code = files_->FindFirstSubdirectory(pattern.c_str(), rec); code == DosOk;
         code = files_->FindNextSubdirectory(rec))
      given.push_back(WholeRecord(rec));
    EXPECT_EQ(given, kept) << dir;
  }
  std::vector<std::string> names;
  SearchRecord rec{};
  for (int code = files_->FindFirstSubdirectory("D:\\TOP\\*.*", rec); code == DosOk;
       code = files_->FindNextSubdirectory(rec))
    names.push_back(rec.Name);
  std::vector<std::string> expected{"LONGDI~1", "CON~1", "README.D", "SUB"};
  if (!mount.Mounted()) expected.insert(expected.begin() + 2, "MNT");
  EXPECT_EQ(names, expected);
  EXPECT_EQ(files_->FindFirstSubdirectory("D:\\TOP\\A.TXT", rec), DosFileNotFound);
}

TEST_F(HostFilesTest, MountPointIsASystemDirectory) {
  struct stat root;
  struct stat proc;
  if (stat("/", &root) != 0 || lstat("/proc", &proc) != 0 || !S_ISDIR(proc.st_mode) ||
      proc.st_dev == root.st_dev)
    GTEST_SKIP() << "/proc is not a mount point here";
  files_ = &StartHostFiles({HostDrive{'C', "/", ""}}, 'C');
  EXPECT_EQ(Find("C:\\PROC", AllMask), std::vector<std::string>{"PROC:14"});
  EXPECT_EQ(FirstCode("C:\\PROC", 0x10), DosFileNotFound);
  // Named, it can still be searched.
  EXPECT_EQ(Names("C:\\PROC\\.", AllMask), std::vector<std::string>{"."});
}

TEST_F(HostFilesTest, RecordHoldsSizeAndDosTimeStamp) {
  tree_.AddFile("five.txt", "12345");
  tree_.AddFile("old.txt");
  tree_.AddFile("huge.dat");
  tree_.AddDirectory("sub");
  ASSERT_EQ(truncate(tree_.Path("huge.dat").c_str(), 5LL << 30), 0);
  struct tm local {};
  local.tm_year = 121;  // 2021-03-04 05:06:08, local time
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 8;
  local.tm_isdst = -1;
  struct timespec stamps[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path("five.txt").c_str(), stamps, 0), 0);
  struct timespec early[2] = {{86400, 0}, {86400, 0}};  // 1970: before DOS time begins
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path("old.txt").c_str(), early, 0), 0);
  Start();

  SearchRecord rec{};
  ASSERT_EQ(files_->FindFirst("D:\\FIVE.TXT", FileMask, rec), DosOk);
  // Packed fields are compared as values (+): a reference to one would be misaligned.
  EXPECT_EQ(+rec.Size, 5u);
  EXPECT_EQ(+rec.Time, (5 << 11) | (6 << 5) | 4);
  EXPECT_EQ(+rec.Date, (41 << 9) | (3 << 5) | 4);
  ASSERT_EQ(files_->FindFirst("D:\\OLD.TXT", FileMask, rec), DosOk);
  EXPECT_EQ(+rec.Time, 0);
  EXPECT_EQ(+rec.Date, (1 << 5) | 1);
  ASSERT_EQ(files_->FindFirst("D:\\HUGE.DAT", FileMask, rec), DosOk);
  EXPECT_EQ(+rec.Size, 0xFFFFFFFFu);
  ASSERT_EQ(files_->FindFirst("D:\\SUB", 0x10, rec), DosOk);
  EXPECT_EQ(+rec.Size, 0u);
  EXPECT_EQ(rec.Attr, AttrDirectory);
}

// Times on both sides of a clock change, on the day of the change and after
// it: each stamp is the local time of its own moment.
TEST_F(HostFilesTest, TimeStampsFollowTheClockChange) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  struct Stamp {
    const char* name;
    time_t when;  // UTC
    int hour, minute, day;
  };
  // 2026-03-29: 01:00 UTC is 03:00 summer time; the hour 02:00-03:00 never is.
  const Stamp stamps[] = {{"a.txt", 1774744200, 1, 30, 29},   // 00:30 UTC, 01:30 winter time
                          {"b.txt", 1774746600, 3, 10, 29},   // 01:10 UTC, 03:10 summer time
                          {"c.txt", 1774834200, 3, 30, 30},   // next day, 01:30 UTC
                          {"d.txt", 1774743000, 1, 10, 29}};  // back before the change
  for (const Stamp& stamp : stamps) {
    tree_.AddFile(stamp.name);
    struct timespec times[2] = {{stamp.when, 0}, {stamp.when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path(stamp.name).c_str(), times, 0), 0);
  }
  Start();
  for (const Stamp& stamp : stamps) {
    SearchRecord rec{};
    std::string pattern = std::string("D:\\") + stamp.name;
    ASSERT_EQ(files_->FindFirst(pattern.c_str(), FileMask, rec), DosOk);
    EXPECT_EQ(+rec.Time, (stamp.hour << 11) | (stamp.minute << 5)) << stamp.name;
    EXPECT_EQ(+rec.Date, (46 << 9) | (3 << 5) | stamp.day) << stamp.name;
  }
  if (saved != nullptr)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// ---- links, FIFOs, sockets ----

TEST_F(HostFilesTest, SymlinkToDirectoryIsAnEntryOfItsOwn) {
  tree_.AddFile("target/inner.txt", "keep");
  tree_.AddSymlink("dirlink", "target");
  tree_.AddSymlink("dangling", "nowhere");
  tree_.AddFile("file.txt", "keep");
  tree_.AddSymlink("filelink", "file.txt");
  Start();
  EXPECT_EQ(Find("D:\\*.*", AllMask),
            (std::vector<std::string>{"DANGLING:20", "DIRLINK:20", "FILE.TXT:20", "FILELINK:20",
                                      "TARGET:10"}));
  EXPECT_EQ(FirstCode("D:\\DIRLINK\\*.*", AllMask), DosPathNotFound);
  EXPECT_EQ(files_->Erase("D:\\DIRLINK"), DosOk);
  EXPECT_EQ(files_->Erase("D:\\FILELINK"), DosOk);
  EXPECT_EQ(files_->Erase("D:\\DANGLING"), DosOk);
  EXPECT_FALSE(tree_.Exists("dirlink"));
  EXPECT_FALSE(tree_.Exists("filelink"));
  EXPECT_FALSE(tree_.Exists("dangling"));
  EXPECT_EQ(tree_.Contents("target/inner.txt"), "keep");
  EXPECT_EQ(tree_.Contents("file.txt"), "keep");
}

TEST_F(HostFilesTest, FifosAndSocketsAreNeverReturned) {
  tree_.AddFifo("fifo");
  tree_.AddSocket("sock");
  tree_.AddFifo("sub/pipe.txt");
  tree_.AddFile("file.txt");
  Start();
  EXPECT_EQ(Names("D:\\*.*", 0x37), (std::vector<std::string>{"FILE.TXT", "SUB"}));
  EXPECT_EQ(Names("D:\\SUB\\*.*", 0x37), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(FirstCode("D:\\FIFO", 0x37), DosFileNotFound);
  EXPECT_EQ(files_->Erase("D:\\FIFO"), DosFileNotFound);
  EXPECT_EQ(files_->Erase("D:\\SOCK"), DosFileNotFound);
  EXPECT_TRUE(tree_.Exists("fifo"));
  EXPECT_TRUE(tree_.Exists("sock"));
}

// ---- erase ----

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
  ASSERT_EQ(tables.Stat(table, entry), DosOk);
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

// ---- paths ----

TEST_F(HostFilesTest, DotEntriesInSubdirectoriesOnly) {
  tree_.AddFile("sub/x.txt");
  tree_.AddFile("a.txt");
  Start();
  EXPECT_EQ(Find("D:\\SUB\\*.*", AllMask), (std::vector<std::string>{".:10", "..:10", "X.TXT:20"}));
  EXPECT_EQ(Find("D:\\*.*", AllMask), (std::vector<std::string>{"A.TXT:20", "SUB:10"}));
  EXPECT_EQ(Names("D:\\SUB\\*.*", FileMask), std::vector<std::string>{"X.TXT"});
  EXPECT_EQ(Names("D:\\SUB\\..", 0x10), std::vector<std::string>{".."});
}

struct PathCase {
  const char* Pattern;
  int Code;
};

class HostPathTest : public HostFilesTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(HostPathTest, FindFirstResolvesThePath) {
  tree_.AddFile("a.txt");
  tree_.AddFile("work/w.txt");
  tree_.AddFile("work/deep/d.txt");
  Start("work");
  EXPECT_EQ(FirstCode(GetParam().Pattern, FileMask), GetParam().Code) << GetParam().Pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HostPathTest,
    ::testing::Values(PathCase{"D:\\A.TXT", DosOk}, PathCase{"D:\\WORK\\W.TXT", DosOk},
                      PathCase{"W.TXT", DosOk}, PathCase{"D:W.TXT", DosOk},
                      PathCase{"DEEP\\D.TXT", DosOk}, PathCase{"..\\A.TXT", DosOk},
                      PathCase{".\\W.TXT", DosOk}, PathCase{"D:\\WORK\\DEEP\\..\\..\\A.TXT", DosOk},
                      PathCase{"d:\\work\\w.txt", DosOk}, PathCase{"D:\\..\\A.TXT", DosPathNotFound},
                      PathCase{"..\\..\\A.TXT", DosPathNotFound},
                      PathCase{"D:\\W*\\W.TXT", DosPathNotFound}, PathCase{"D:\\WOR?\\W.TXT", DosPathNotFound},
                      PathCase{"D:\\NOSUCH\\*.*", DosPathNotFound},
                      PathCase{"D:\\A.TXT\\*.*", DosPathNotFound}, PathCase{"Q:\\*.*", DosPathNotFound},
                      PathCase{"D:\\NOMATCH.*", DosFileNotFound}, PathCase{"D:\\WORK\\", DosFileNotFound}));

TEST_F(HostFilesTest, GetDirWritesTheCurrentDirectoryByShortNames) {
  tree_.AddDirectory("Long Directory Name/sub");
  Start("Long Directory Name/sub");
  int code = -1;
  EXPECT_EQ(GetDir(4, code), "LONGDI~1\\SUB");
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(GetDir(0, code), "LONGDI~1\\SUB");
  EXPECT_EQ(files_->CurrentDrive(), 3);
  GetDir(3, code);
  EXPECT_EQ(code, DosInvalidDrive);
  GetDir(27, code);
  EXPECT_EQ(code, DosInvalidDrive);

  Start();
  EXPECT_EQ(GetDir(4, code), "");
  EXPECT_EQ(code, DosOk);
  Start("no such dir");
  GetDir(4, code);
  EXPECT_EQ(code, DosPathNotFound);
}

TEST_F(HostFilesTest, GetDirRefusesACurrentDirectoryThatDoesNotFit) {
  // 253 characters, with both backslashes 255.
  std::string fits;
  for (int level = 0; level < 25; ++level) fits += "abcdefgh/";
  fits += "abcdefgh.ijk/abcdefgh.ijk/ab";
  tree_.AddDirectory(fits + "/x");
  Start(fits);
  int code = -1;
  EXPECT_EQ(GetDir(4, code).size(), 253u);
  EXPECT_EQ(code, DosOk);
  Start(fits + "/x");
  GetDir(4, code);
  EXPECT_EQ(code, DosPathNotFound);
  // 254, which would still fit the buffer with its NUL.
  std::string over = fits + "c";
  tree_.AddDirectory(over);
  Start(over);
  GetDir(4, code);
  EXPECT_EQ(code, DosPathNotFound);
}

TEST_F(HostFilesTest, DefaultFilesUseTheWorkingDirectoryOnDriveC) {
  tree_.AddFile("Work Dir/sub/here.txt");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(tree_.Path("Work Dir/sub").c_str()), 0);
  files_ = &DefaultHostFiles();
  int code = -1;
  std::string dir = GetDir(3, code);
  int other = -1;
  GetDir(4, other);
  std::vector<std::string> here = Names("*.TXT", FileMask);
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(files_->CurrentDrive(), 2);
  EXPECT_NE(dir.find("\\WORKDI~1\\SUB"), std::string::npos) << dir;
  EXPECT_EQ(dir.size() - dir.rfind("\\WORKDI~1\\SUB"), 13u) << dir;
  EXPECT_EQ(other, DosInvalidDrive);
  EXPECT_EQ(here, std::vector<std::string>{"HERE.TXT"});
}

// ---- searches ----

TEST_F(HostFilesTest, NestedSearchesContinueIndependently) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "sub/x.txt", "sub/y.txt"}) tree_.AddFile(name);
  Start();
  SearchRecord outer{};
  SearchRecord inner{};
  ASSERT_EQ(files_->FindFirst("D:\\*.TXT", FileMask, outer), DosOk);
  EXPECT_STREQ(outer.Name, "A.TXT");
  SearchRecord copy = outer;
  ASSERT_EQ(files_->FindFirst("D:\\SUB\\*.TXT", FileMask, inner), DosOk);
  EXPECT_STREQ(inner.Name, "X.TXT");
  ASSERT_EQ(files_->FindNext(outer), DosOk);
  EXPECT_STREQ(outer.Name, "B.TXT");
  ASSERT_EQ(files_->FindNext(inner), DosOk);
  EXPECT_STREQ(inner.Name, "Y.TXT");
  EXPECT_EQ(files_->FindNext(inner), DosNoMoreFiles);
  EXPECT_EQ(files_->FindNext(inner), DosNoMoreFiles);
  // A copy of a record goes on from where it was copied.
  ASSERT_EQ(files_->FindNext(copy), DosOk);
  EXPECT_STREQ(copy.Name, "B.TXT");
  ASSERT_EQ(files_->FindNext(outer), DosOk);
  EXPECT_STREQ(outer.Name, "C.TXT");
  EXPECT_EQ(files_->FindNext(outer), DosNoMoreFiles);
}

TEST_F(HostFilesTest, ReusedRecordStartsOver) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) tree_.AddFile(name);
  Start();
  SearchRecord rec{};
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(files_->FindFirst("D:\\*.TXT", FileMask, rec), DosOk);
    ASSERT_STREQ(rec.Name, "A.TXT");
  }
  EXPECT_EQ(HostFilesInUse().Searches, 1u);
  ASSERT_EQ(files_->FindNext(rec), DosOk);
  EXPECT_STREQ(rec.Name, "B.TXT");
  // A failed find first ends the record's search.
  EXPECT_EQ(files_->FindFirst("D:\\NONE.*", FileMask, rec), DosFileNotFound);
  EXPECT_EQ(files_->FindNext(rec), DosNoMoreFiles);
  EXPECT_EQ(HostFilesInUse().Searches, 0u);
}

TEST_F(HostFilesTest, AbandonedSearchesAreRecycled) {
  tree_.AddFile("a.txt");
  tree_.AddFile("b.txt");
  Start();
  for (int i = 0; i < 1000; ++i) {
    SearchRecord probe{};
    ASSERT_EQ(files_->FindFirst("D:\\*.TXT", FileMask, probe), DosOk);
  }
  EXPECT_LT(HostFilesInUse().Searches, 1000u);
  EXPECT_LE(HostFilesInUse().Descriptors, 1u);
}

// A record on the stack holds whatever was there before, the bytes of a live
// search of a parent level among them: a find first in it starts from nothing
// and leaves that search running.
TEST_F(HostFilesTest, FindFirstInARecordHoldingALiveSearchLeavesThatSearchRunning) {
  for (const char* name : {"a/x.txt", "b/y.txt", "c/z.txt"}) tree_.AddFile(name);
  Start();
  SearchRecord parent{};
  ASSERT_EQ(files_->FindFirst("D:\\*.*", AllMask, parent), DosOk);
  EXPECT_STREQ(parent.Name, "A");
  SearchRecord child = parent;
  ASSERT_EQ(files_->FindFirst("D:\\A\\*.TXT", FileMask, child), DosOk);
  EXPECT_STREQ(child.Name, "X.TXT");
  EXPECT_EQ(files_->FindNext(child), DosNoMoreFiles);
  ASSERT_EQ(files_->FindNext(parent), DosOk);
  EXPECT_STREQ(parent.Name, "B");
  ASSERT_EQ(files_->FindNext(parent), DosOk);
  EXPECT_STREQ(parent.Name, "C");
}

TEST_F(HostFilesTest, RecordsOfAnEarlierStartDoNotContinue) {
  tree_.AddFile("a.txt");
  tree_.AddFile("b.txt");
  Start();
  SearchRecord rec{};
  ASSERT_EQ(files_->FindFirst("D:\\*.TXT", FileMask, rec), DosOk);
  Start();
  EXPECT_EQ(files_->FindNext(rec), DosNoMoreFiles);
  EXPECT_EQ(HostFilesInUse().Tables, 0u);
}

// The program's walk: per level one record, first the files, then the
// subdirectories. Each record starts as uninitialised as a local may be, or
// as a copy of the parent level's while that search runs.
void Walk(FileServices& files, const std::string& dir, std::vector<std::string>& listed,
          std::size_t& peakTables, const SearchRecord* parent = nullptr) {
  SearchRecord rec;
  if (parent != nullptr)
    rec = *parent;
  else
    std::memset(&rec, 0xA5, sizeof rec);
  for (int code = files.FindFirst((dir + "*.BAK").c_str(), FileMask, rec); code == DosOk;
       code = files.FindNext(rec))
    listed.push_back(dir + rec.Name);
  for (int code = files.FindFirst((dir + "*.*").c_str(), AllMask, rec); code == DosOk;
       code = files.FindNext(rec)) {
    peakTables = std::max(peakTables, HostFilesInUse().Tables);
    if (rec.Attr == AttrDirectory && std::strcmp(rec.Name, ".") != 0 && std::strcmp(rec.Name, "..") != 0)
      Walk(files, dir + rec.Name + "\\", listed, peakTables, parent != nullptr ? &rec : nullptr);
  }
}

TEST_F(HostFilesTest, WalkKeepsOnlyWhatItListed) {
  // 20 directories of 20 subdirectories, files in each; one in ten leaves has a match.
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      std::string dir = "Top Dir " + std::to_string(i) + "/Leaf Directory " + std::to_string(j);
      tree_.AddFile(dir + "/keep.txt");
      tree_.AddFile(dir + "/other file.doc");
      if ((i * 20 + j) % 10 == 0) tree_.AddFile(dir + "/old.bak");
    }
  Start();
  std::vector<std::string> listed;
  std::size_t peak = 0;
  Walk(*files_, "D:\\", listed, peak);
  ASSERT_EQ(listed.size(), 40u);
  HostFilesUsage after = HostFilesInUse();
  EXPECT_EQ(after.Searches, 0u);
  EXPECT_LE(after.Descriptors, 1u);
  // 421 directories walked; kept: the 40 listed ones, their parents, the root
  // and a few recently used.
  EXPECT_LT(peak, 200u);
  EXPECT_LT(after.Tables, 200u);
  for (const std::string& name : listed) EXPECT_EQ(files_->Erase(name.c_str()), DosOk) << name;
  for (int k = 0; k < 400; k += 10)
    EXPECT_FALSE(tree_.Exists("Top Dir " + std::to_string(k / 20) + "/Leaf Directory " +
                              std::to_string(k % 20) + "/old.bak"));
  EXPECT_TRUE(tree_.Exists("Top Dir 0/Leaf Directory 0/keep.txt"));
}

// Every level's record starts with the bytes of its parent's running search:
// every subdirectory is still entered.
TEST_F(HostFilesTest, AWalkWhoseRecordsHoldTheirParentsSearchesEntersEverySubdirectory) {
  for (const char* name : {"a.bak", "one/b.bak", "one/deep/c.bak", "one/deep/er/d.bak", "one/e/e.bak",
                           "two/f.bak", "two/x/g.bak", "three/h.bak"})
    tree_.AddFile(name);
  Start();
  std::vector<std::string> listed;
  std::size_t peak = 0;
  SearchRecord seed{};
  Walk(*files_, "D:\\", listed, peak, &seed);
  EXPECT_EQ(listed, (std::vector<std::string>{"D:\\A.BAK", "D:\\ONE\\B.BAK", "D:\\ONE\\DEEP\\C.BAK",
                                              "D:\\ONE\\DEEP\\ER\\D.BAK", "D:\\ONE\\E\\E.BAK",
                                              "D:\\THREE\\H.BAK", "D:\\TWO\\F.BAK", "D:\\TWO\\X\\G.BAK"}));
  EXPECT_EQ(HostFilesInUse().Searches, 0u);
}

// ---- directories read ahead of the walk ----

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

// A pool that starts with one thread and grows on every wait of the walk
// with every thread busy: a walk of many directories makes it grow, and
// still lists every file. In a child process, so that the pool the run chose
// stays for the tests after this one.
TEST_F(HostFilesTest, AGrowingPoolGrowsDuringAWalk) {
  // Each directory's files are looked at as it is read, so that the thread
  // takes longer over a directory than the walk does.
  constexpr int Directories = 48;
  constexpr int Files = 40;
  for (int d = 0; d < Directories; ++d)
    for (int f = 0; f < Files; ++f)
      tree_.AddFile("dir" + std::to_string(d) + "/file" + std::to_string(f) + ".bak");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetGrowingReadAhead(1, 16);
    // Whether the walk comes to a directory while the thread still reads it
    // is the scheduler's choice: a few walks, each from a fresh start, until
    // one has made the pool grow.
    int threads = 1;
    for (int walk = 0; walk < 5 && threads == 1; ++walk) {
      Start();
      if (HostFilesInUse().ReadAheadThreads != 1) _exit(100);
      std::vector<std::string> listed;
      SubdirectoryWalk(*files_, "D:\\", listed);
      if (listed.size() != Directories * Files) _exit(101);
      threads = HostFilesInUse().ReadAheadThreads;
    }
    _exit(threads);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 100) << "100: not one thread at the start; 101: a file not listed";
  EXPECT_GT(WEXITSTATUS(status), 1);
}

// ---- few descriptors ----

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

}  // namespace
}  // namespace kolv
