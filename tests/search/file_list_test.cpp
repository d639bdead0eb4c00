/*
 * Checks the two-level list that a search fills: directories in the order found, each with its own
 * chain of files, all kept in the platform's storage. The tests add a directory, then add files to
 * the newest one through LastDir, and read the result back as text, by walking it or from the
 * storage in use. The platform must therefore be started before the list is initialised and used.
 * The last test starts its own small platform, because there the storage has to run out.
 */
#include "search/file_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/storage.h"
#include "support/file_list_text.h"
#include "support/in_process.h"

namespace kolv {
namespace {

// The record starts zeroed, so the fields not set here have known values when a whole record is
// compared byte by byte. The limit of 13 covers a 12-character name such as ABCDEFGH.TXT and its
// NUL.
SearchRecord Record(const char* name) {
  SearchRecord rec{};
  rec.Attr = AttrArchive;
  rec.Size = 42;
  CopyText(rec.Name, sizeof rec.Name, name, 13);
  return rec;
}

// Copies the literal into a full-size array first, since AddDirectory takes a path array that may
// be filled to its end without a NUL.
void AddDir(FileList& list, const char* path) {
  char p[PathSize];
  CopyText(p, PathSize, path, PathSize);
  AddDirectory(list, p);
}

class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestPlatform(1 << 20);
    InitFileList(list);
  }
  FileList list;
};

TEST_F(FileListTest, StartsEmpty) {
  EXPECT_EQ(list.FirstDir, nullptr);
  EXPECT_EQ(list.LastDir, nullptr);
  EXPECT_EQ(FileListText(list), "");
}

TEST_F(FileListTest, KeepsDirectoriesAndFilesInTheOrderOfTheSearch) {
  AddDir(list, "D:\\A\\");
  for (const char* name : {"Z.TXT", "A.TXT", "M.TXT"}) AddFile(list.LastDir->Files, Record(name));
  AddDir(list, "D:\\A\\B\\");
  AddFile(list.LastDir->Files, Record("X.TXT"));
  EXPECT_EQ(FileListText(list), "D:\\A\\:Z.TXT,A.TXT,M.TXT;D:\\A\\B\\:X.TXT");
}

TEST_F(FileListTest, KeepsTheSameDirectoryAndFileTwiceWhenFoundTwice) {
  for (int spec = 0; spec < 2; ++spec) {
    AddDir(list, "D:\\WORK\\");
    AddFile(list.LastDir->Files, Record("ABC.TXT"));
  }
  EXPECT_EQ(FileListText(list), "D:\\WORK\\:ABC.TXT;D:\\WORK\\:ABC.TXT");
}

TEST_F(FileListTest, KeepsTheWholeRecordAndAFullPath) {
  char path[PathSize];
  for (std::size_t i = 0; i < PathSize; ++i) path[i] = 'P';  // fills the array: no NUL
  AddDirectory(list, path);
  SearchRecord rec = Record("ABCDEFGH.TXT");
  // Distinct bytes, so a reserved area that was dropped, cut or shifted would fail the comparison.
  for (int i = 0; i < 21; ++i) rec.Reserved[i] = static_cast<std::uint8_t>(i + 1);
  rec.Time = 0x1234;
  rec.Date = 0x5678;
  AddFile(list.LastDir->Files, rec);
  EXPECT_EQ(std::string(list.FirstDir->Path, PathSize), std::string(PathSize, 'P'));
  // Files are linked by block, not by pointer, so FirstFile has to go through BlockAt before it
  // can be read as a node.
  const SearchRecord& kept = static_cast<FileNode*>(BlockAt(list.FirstDir->Files.FirstFile))->Entry;
  EXPECT_EQ(std::memcmp(&kept, &rec, sizeof rec), 0);
}

TEST_F(FileListTest, DisposeReleasesEveryNodeAndClearsTheHead) {
  std::size_t before = StorageInUse();
  for (int d = 0; d < 3; ++d) {
    AddDir(list, "D:\\");
    for (int f = 0; f < 4; ++f) AddFile(list.LastDir->Files, Record("A.TXT"));
  }
  EXPECT_GT(StorageInUse(), before);
  DisposeFileList(list);
  EXPECT_EQ(StorageInUse(), before);
  EXPECT_EQ(list.FirstDir, nullptr);
  EXPECT_EQ(list.LastDir, nullptr);
  DisposeFileList(list);  // an empty list: only the head is cleared
  EXPECT_EQ(StorageInUse(), before);
}

// A directory's block holds its fields and its path to the NUL, rounded to
// 16 bytes: paths of 255 characters cost nothing where paths are short, and
// each block goes back whole.
TEST_F(FileListTest, ADirectoryTakesTheRoomOfItsPathAlone) {
  struct Row {
    std::size_t length;
    std::size_t block;
  };
  const std::size_t before = StorageInUse();
  std::size_t total = 0;
  // The first two rows pin the size of the rest of the block: 3 characters and a NUL still fit in
  // 16 bytes, 8 and a NUL do not, so everything beside the path takes 8 to 12 bytes. Larger fields
  // would break the first row.
  for (const Row& row : {Row{3, 16}, Row{8, 32}, Row{40, 64}, Row{254, 272}, Row{PathSize, 272}}) {
    char path[PathSize];
    // For the last row the source is longer than the array once its NUL is counted, so the copy
    // fills all 255 characters and ends without one.
    CopyText(path, PathSize, std::string(row.length, 'P').c_str(), row.length + 1);
    const std::size_t at = StorageInUse();
    AddDirectory(list, path);
    EXPECT_EQ(StorageInUse() - at, row.block) << row.length;
    EXPECT_EQ(std::string(list.LastDir->Path, TextLength(list.LastDir->Path)),
              std::string(row.length, 'P'));
    total += row.block;
  }
  EXPECT_EQ(StorageInUse() - before, total);
  DisposeFileList(list);
  EXPECT_EQ(StorageInUse(), before);
}

// Each directory, then each of its files; a directory without files is
// passed too, and the walk goes on past it.
TEST_F(FileListTest, TheWalkPassesEachDirectoryThenItsFiles) {
  // A place with no File stands for the directory itself, and one with no Dir is the end. A blank
  // marks a directory and a comma a file, so the text shows which kind of place was passed.
  const auto walk = [this] {
    std::string places;
    for (ListPlace at = FirstPlace(list); at.Dir != nullptr; NextPlace(at))
      places += at.File == nullptr ? std::string(" ") + at.Dir->Path
                                   : ',' + std::string(at.File->Entry.Name);
    return places;
  };
  EXPECT_EQ(walk(), "");
  EXPECT_EQ(FileCount(list), 0u);
  AddDir(list, "D:\\A\\");
  for (const char* name : {"Z.TXT", "A.TXT", "M.TXT"}) AddFile(list.LastDir->Files, Record(name));
  AddDir(list, "D:\\E\\");
  AddDir(list, "D:\\B\\");
  AddFile(list.LastDir->Files, Record("X.TXT"));
  AddDir(list, "D:\\F\\");
  EXPECT_EQ(walk(), " D:\\A\\,Z.TXT,A.TXT,M.TXT D:\\E\\ D:\\B\\,X.TXT D:\\F\\");
  // Counts files only: three in A and one in B, with nothing for the empty E and F.
  EXPECT_EQ(FileCount(list), 4u);
}

// Only the directory's files go; the directory stays in the list, and both ends of its chain must
// read as empty so that a later add starts afresh.
TEST_F(FileListTest, DisposeFilesClearsThePair) {
  AddDir(list, "D:\\");
  AddFile(list.LastDir->Files, Record("A.TXT"));
  AddFile(list.LastDir->Files, Record("B.TXT"));
  DisposeFiles(list.LastDir->Files);
  EXPECT_EQ(list.LastDir->Files.FirstFile, NoBlock);
  EXPECT_EQ(list.LastDir->Files.LastFile, NoBlock);
}

TEST(FileListHeap, ANodeBeyondTheHeapIsTheFatalOverflow) {
  CapturedRun run = RunUnwindingCaptured([] {
    StartTestPlatform(2048);
    FileList list;
    InitFileList(list);
    AddDir(list, "D:\\");
    // Has no exit of its own: the run ends only when a node no longer fits in the 2048 bytes, and
    // the captured run then supplies the exit code and message.
    for (;;) AddFile(list.LastDir->Files, Record("A.TXT"));
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Storage, Fatal error : Heap overflow\n");
}

}  // namespace
}  // namespace kolv
