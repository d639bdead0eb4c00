// What a search record says of an entry: the attribute mask's rule, mount
// points, sizes and DOS time stamps; links, FIFOs and sockets.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "support/host_files_fixture.h"

namespace kolv {
namespace {

// Entries are written as name and attribute in hexadecimal: RO.TXT:21 is archive (20h) plus
// read-only (01h).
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
  // No wildcard matches a dotfile: the hidden entries are found by the
  // names a word named them by.
  ASSERT_TRUE(files_->NameExactly("D:\\HIDDEN~1"));
  ASSERT_TRUE(files_->NameExactly("D:\\HDIR~1"));
  // The wildcard search goes first and the two named ones are appended after it, so the hidden
  // entries stand at the end of the expected lists and not in their alphabetical place.
  std::vector<std::string> found = Find("D:\\*.*", GetParam().Mask);
  for (const char* name : {"D:\\HDIR~1", "D:\\HIDDEN~1"})
    for (const std::string& entry : Find(name, GetParam().Mask)) found.push_back(entry);
  EXPECT_EQ(found, GetParam().Found);
}

// Read-only entries come with mask 00h already, so 07h finds no more than 06h. Nothing in the tree
// is a system entry, so 06h adds nothing to 02h. HDIR~1 has attribute 12h and needs the hidden and
// the directory bit together, which only 16h has; 10h alone finds SUB but not HDIR~1.
INSTANTIATE_TEST_SUITE_P(
    Masks, HostAttributeTest,
    ::testing::Values(
        MaskCase{0x00, {"LINK:20", "PLAIN.TXT:20", "RO.TXT:21"}},
        MaskCase{0x02, {"LINK:20", "PLAIN.TXT:20", "RO.TXT:21", "HIDDEN~1:22"}},
        MaskCase{0x06, {"LINK:20", "PLAIN.TXT:20", "RO.TXT:21", "HIDDEN~1:22"}},
        MaskCase{0x07, {"LINK:20", "PLAIN.TXT:20", "RO.TXT:21", "HIDDEN~1:22"}},
        MaskCase{0x10, {"LINK:20", "PLAIN.TXT:20", "RO.TXT:21", "SUB:10"}},
        MaskCase{0x16, {"LINK:20", "PLAIN.TXT:20", "RO.TXT:21", "SUB:10", "HDIR~1:12", "HIDDEN~1:22"}}));

TEST_F(HostFilesTest, MountPointIsASystemDirectory) {
  struct stat root;
  struct stat proc;
  // A mount point shows by a device number that differs from that of the directory above it. Where
  // /proc is missing or on the root's device there is nothing to check.
  if (stat("/", &root) != 0 || lstat("/proc", &proc) != 0 || !S_ISDIR(proc.st_mode) ||
      proc.st_dev == root.st_dev)
    GTEST_SKIP() << "/proc is not a mount point here";
  files_ = &StartHostFiles({HostDrive{'C', "/", ""}}, 'C');
  // 14h is the directory bit (10h) plus the system bit (04h).
  EXPECT_EQ(Find("C:\\PROC", AllMask), std::vector<std::string>{"PROC:14"});
  // Mask 10h lacks the system bit, so the same entry now counts as not found.
  EXPECT_EQ(FirstCode("C:\\PROC", 0x10), DosFileNotFound);
  // Named, it can still be searched.
  EXPECT_EQ(Names("C:\\PROC\\.", AllMask), std::vector<std::string>{"."});
}

TEST_F(HostFilesTest, RecordHoldsSizeAndDosTimeStamp) {
  tree_.AddFile("five.txt", "12345");
  tree_.AddFile("old.txt");
  tree_.AddFile("huge.dat");
  tree_.AddDirectory("sub");
  // Makes the file 5 GiB long without writing its data, which is more than a 32-bit size can hold.
  ASSERT_EQ(truncate(tree_.Path("huge.dat").c_str(), 5LL << 30), 0);
  struct tm local {};
  // Years count from 1900 and months from 0, so 121 and 2 stand for March 2021.
  local.tm_year = 121;  // 2021-03-04 05:06:08, local time
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 8;
  // Leaves it to mktime to work out whether summer time applies on that day.
  local.tm_isdst = -1;
  struct timespec stamps[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path("five.txt").c_str(), stamps, 0), 0);
  // A whole day after the epoch, so the date is in 1970 in time zones west of UTC too.
  struct timespec early[2] = {{86400, 0}, {86400, 0}};  // 1970: before DOS time begins
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path("old.txt").c_str(), early, 0), 0);
  Start();

  SearchRecord rec{};
  ASSERT_EQ(files_->FindFirst("D:\\FIVE.TXT", FileMask, rec), DosOk);
  // Packed fields are compared as values (+): a reference to one would be misaligned.
  EXPECT_EQ(+rec.Size, 5u);
  // Hour, minute and seconds halved are packed into 16 bits: 05:06:08 has 4 in its lowest five
  // bits.
  EXPECT_EQ(+rec.Time, (5 << 11) | (6 << 5) | 4);
  // The year counts from 1980, so 2021 is stored as 41, followed by month and day.
  EXPECT_EQ(+rec.Date, (41 << 9) | (3 << 5) | 4);
  ASSERT_EQ(files_->FindFirst("D:\\OLD.TXT", FileMask, rec), DosOk);
  EXPECT_EQ(+rec.Time, 0);
  // Earlier times are raised to the first moment DOS can express, 1980-01-01 00:00, with year 0,
  // month 1 and day 1.
  EXPECT_EQ(+rec.Date, (1 << 5) | 1);
  ASSERT_EQ(files_->FindFirst("D:\\HUGE.DAT", FileMask, rec), DosOk);
  // The size stops at the largest 32-bit value. Its low 32 bits alone would make the file look
  // like 1 GiB.
  EXPECT_EQ(+rec.Size, 0xFFFFFFFFu);
  ASSERT_EQ(files_->FindFirst("D:\\SUB", 0x10, rec), DosOk);
  EXPECT_EQ(+rec.Size, 0u);
  EXPECT_EQ(rec.Attr, AttrDirectory);
}

// Times on both sides of a clock change, on the day of the change and after
// it: each stamp is the local time of its own moment.
TEST_F(HostFilesTest, TimeStampsFollowTheClockChange) {
  const char* saved = std::getenv("TZ");
  // Copied, because changing the environment may invalidate the text that getenv pointed to.
  // Afterwards the pointer only tells whether TZ was set.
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
  // The files are looked up in table order, so d.txt, in winter time, follows c.txt, in summer
  // time. An offset carried over from one entry to the next would turn its 01:10 into 02:10.
  for (const Stamp& stamp : stamps) {
    SearchRecord rec{};
    std::string pattern = std::string("D:\\") + stamp.name;
    ASSERT_EQ(files_->FindFirst(pattern.c_str(), FileMask, rec), DosOk);
    // The stamps fall on whole minutes, so the five bits for seconds stay 0.
    EXPECT_EQ(+rec.Time, (stamp.hour << 11) | (stamp.minute << 5)) << stamp.name;
    EXPECT_EQ(+rec.Date, (46 << 9) | (3 << 5) | stamp.day) << stamp.name;
  }
  // TZ is removed again if it was not set before, since an empty TZ does not mean the same as
  // none.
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
  // Links are listed as plain files with attribute 20h, whether they lead to a file, to a
  // directory or nowhere.
  EXPECT_EQ(Find("D:\\*.*", AllMask),
            (std::vector<std::string>{"DANGLING:20", "DIRLINK:20", "FILE.TXT:20", "FILELINK:20",
                                      "TARGET:10"}));
  // A link to a directory is no way into it: a search through it fails as for a missing path.
  EXPECT_EQ(FirstCode("D:\\DIRLINK\\*.*", AllMask), DosPathNotFound);
  EXPECT_EQ(files_->Erase("D:\\DIRLINK"), DosOk);
  EXPECT_EQ(files_->Erase("D:\\FILELINK"), DosOk);
  EXPECT_EQ(files_->Erase("D:\\DANGLING"), DosOk);
  EXPECT_FALSE(tree_.Exists("dirlink"));
  EXPECT_FALSE(tree_.Exists("filelink"));
  EXPECT_FALSE(tree_.Exists("dangling"));
  // Erasing the links left what they point to untouched.
  EXPECT_EQ(tree_.Contents("target/inner.txt"), "keep");
  EXPECT_EQ(tree_.Contents("file.txt"), "keep");
}

TEST_F(HostFilesTest, FifosAndSocketsAreNeverReturned) {
  tree_.AddFifo("fifo");
  tree_.AddSocket("sock");
  tree_.AddFifo("sub/pipe.txt");
  tree_.AddFile("file.txt");
  Start();
  // Mask 37h has each attribute bit except the volume label's, so it is not the mask that keeps
  // these entries out.
  EXPECT_EQ(Names("D:\\*.*", 0x37), (std::vector<std::string>{"FILE.TXT", "SUB"}));
  EXPECT_EQ(Names("D:\\SUB\\*.*", 0x37), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(FirstCode("D:\\FIFO", 0x37), DosFileNotFound);
  // Erase agrees with the search: what cannot be found cannot be erased, and the entries stay on
  // the host.
  EXPECT_EQ(files_->Erase("D:\\FIFO"), DosFileNotFound);
  EXPECT_EQ(files_->Erase("D:\\SOCK"), DosFileNotFound);
  EXPECT_TRUE(tree_.Exists("fifo"));
  EXPECT_TRUE(tree_.Exists("sock"));
}

// A word's own look at its entry stands for the search's only where it is
// the look the search would take: each entry is found as a search of the
// directory finds it, with its size.
TEST_F(HostFilesTest, AnEntryAWordNamedIsFoundAsTheDirectorysSearchFindsIt) {
  tree_.AddFifo("fifo");
  tree_.AddSocket("sock");
  tree_.AddFile("five.txt", "12345");
  tree_.AddSymlink("link", "five.txt");
  tree_.AddSymlink("dirlink", "sub");
  tree_.AddFile("sub/two.txt", "12");
  tree_.AddFile("ro.txt", "123");
  tree_.MakeReadOnly("ro.txt");
  const std::vector<std::string> hosts = {"fifo", "sock", "five.txt", "link", "dirlink", "ro.txt",
                                          "sub/two.txt", "dirlink/two.txt"};
  // Writes name, attribute and size in decimal, so that a difference in any of them shows. Mask
  // 27h leaves directories out.
  auto found = [&](const std::string& pattern) {
    std::vector<std::string> entries;
    SearchRecord rec{};
    for (int code = files_->FindFirst(pattern.c_str(), 0x27, rec); code == DosOk;
         code = files_->FindNext(rec))
      entries.push_back(std::string(rec.Name) + ":" + std::to_string(rec.Attr) + ":" +
                        std::to_string(rec.Size));
    return entries;
  };
  Start();
  std::vector<std::string> searched = found("D:\\*.*");
  for (const std::string& entry : found("D:\\SUB\\*.*")) searched.push_back("SUB\\" + entry);
  // The names are looked up after a new start, so that they do not follow on from the searches
  // above.
  Start();
  std::vector<std::string> named;
  for (const std::string& host : hosts) {
    std::string dos;
    // A host path that gets no entry is passed over here. If it should have had one, the
    // comparison at the end shows the gap.
    if (files_->NameHostPath(tree_.Path(host).c_str(), dos) != HostNamed::Entry) continue;
    if (!dos.empty() && dos.back() == '.') dos.pop_back();
    // Puts entries of SUB in the same form as in the searched list; rfind from position 0 tests
    // only for the prefix.
    const std::string inSub = dos.rfind("D:\\SUB\\", 0) == 0 ? "SUB\\" : "";
    for (const std::string& entry : found(dos)) named.push_back(inSub + entry);
  }
  std::sort(named.begin(), named.end());
  // Two host paths may lead to one entry, as sub/two.txt and dirlink/two.txt can. unique drops
  // only neighbours that are equal, so the sort must come first.
  named.erase(std::unique(named.begin(), named.end()), named.end());
  std::sort(searched.begin(), searched.end());
  EXPECT_EQ(named, searched);
}

}  // namespace
}  // namespace kolv
