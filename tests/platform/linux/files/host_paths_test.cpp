// Paths: the dot entries, how find first resolves a path, and the current
// directory by short names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "support/host_files_fixture.h"

namespace kolv {
namespace {

// FindFirst lists "." and ".." in a subdirectory but not in the root. Both carry the directory
// attribute 10, so a FileMask search leaves them out. A final ".." is matched as an entry of SUB,
// not followed to the parent, so the search returns "..".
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

// With "work" as the current directory, patterns without a leading backslash start there:
// DEEP\D.TXT finds work/deep/d.txt, and ..\A.TXT finds the file in the root.
TEST_P(HostPathTest, FindFirstResolvesThePath) {
  tree_.AddFile("a.txt");
  tree_.AddFile("work/w.txt");
  tree_.AddFile("work/deep/d.txt");
  Start("work");
  EXPECT_EQ(FirstCode(GetParam().Pattern, FileMask), GetParam().Code) << GetParam().Pattern;
}

// The code tells which part failed. A directory part that is missing, is a file, holds a wildcard
// or climbs above the root gives DosPathNotFound. When the directory resolves but nothing matches,
// as with the empty last part of D:\WORK\, it is DosFileNotFound.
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
  // GetDir counts drives from 1, with 0 for the current one, while CurrentDrive counts from 0: D
  // is 4 in one and 3 in the other.
  EXPECT_EQ(GetDir(4, code), "LONGDI~1\\SUB");
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(GetDir(0, code), "LONGDI~1\\SUB");
  EXPECT_EQ(files_->CurrentDrive(), 3);
  GetDir(3, code);
  EXPECT_EQ(code, DosInvalidDrive);
  GetDir(27, code);
  EXPECT_EQ(code, DosInvalidDrive);

  // The root gives an empty string with DosOk, so callers must look at the code to tell it from a
  // failure.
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
  // 25 * 9 = 225, then 13 + 13 + 2 makes 253. Every part already fits 8.3, so the short path is as
  // long as the host path.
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
  // Go back before the checks, so that a failed one can't leave later tests in this directory.
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(files_->CurrentDrive(), 2);
  EXPECT_NE(dir.find("\\WORKDI~1\\SUB"), std::string::npos) << dir;
  // "\WORKDI~1\SUB" is 13 characters, so the path must end with it; what precedes it depends on
  // where the tree lies.
  EXPECT_EQ(dir.size() - dir.rfind("\\WORKDI~1\\SUB"), 13u) << dir;
  EXPECT_EQ(other, DosInvalidDrive);
  EXPECT_EQ(here, std::vector<std::string>{"HERE.TXT"});
}

}  // namespace
}  // namespace kolv
