// Searches: the subdirectory service against a search of every entry,
// records that go on, start over or are left, and the program's walk.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "support/host_files_fixture.h"
#include "support/scoped_mount.h"

namespace kolv {
namespace {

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

}  // namespace
}  // namespace kolv
