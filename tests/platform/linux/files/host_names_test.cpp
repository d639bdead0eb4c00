// Host entries under their short names: in host order, fixed for the run
// whatever happens to the files, looked up by those names only, and the
// host name behind each one's own.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/host_files_fixture.h"

namespace kolv {
namespace {

TEST_F(HostFilesTest, EntriesShowUnderShortNamesInHostOrder) {
  for (const char* name : {"Long File Name.text", "readme.md", "README.MD", ".bashrc", "my file.txt",
                           "caf\xc3\xa9.txt", "a.b.c", "con"})
    tree_.AddFile(name);
  tree_.AddDirectory("sub dir");
  Start();
  // No wildcard matches a dotfile: .bashrc is BASHRC~1, found by that name.
  EXPECT_EQ(Names("D:\\*.*", AllMask),
            (std::vector<std::string>{"LONGFI~1.TEX", "README.MD", "AB~1.C", "CAF__~1.TXT",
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

// The host name behind a DOS full name, asked for name after name as the
// list asks: each answer is that of the name alone, whatever was asked
// before it (the same short name in another directory, the same directory
// written another way, one whose directory has since gone).
struct HostNameStep {
  const char* name;
  const char* cells;  // nullptr: none to give
  const char* path;   // below the tree, when there are cells
};

// Each name's host name and host path, asked for in turn as the list asks,
// are its own, whichever directory was asked about before.
TEST_F(HostFilesTest, EachHostNameIsTheNamesOwnWhateverWasAskedBefore) {
  tree_.AddFile("one/Long Name One.txt");
  tree_.AddFile("one/Long Name Two.txt");
  tree_.AddFile("two/Long Name Three.txt");
  tree_.AddFile("two/deep/Long Name Four.txt");
  tree_.AddFile("caf\xc3\xa9 dir/Long Name Five.txt");
  tree_.AddFile("old.bak");
  Start("two");
  const HostNameStep steps[] = {
      {"D:\\ONE\\LONGNA~1.TXT", "Long Name One.txt", "one/Long Name One.txt"},
      {"D:\\ONE\\LONGNA~2.TXT", "Long Name Two.txt", "one/Long Name Two.txt"},
      {"D:\\TWO\\LONGNA~1.TXT", "Long Name Three.txt", "two/Long Name Three.txt"},
      {"D:\\ONE\\LONGNA~1.TXT", "Long Name One.txt", "one/Long Name One.txt"},
      {"d:\\one\\longna~2.txt", "Long Name Two.txt", "one/Long Name Two.txt"},
      {"D:\\ONE\\LONGNA~3.TXT", nullptr, nullptr},
      {"D:\\TWO\\DEEP\\LONGNA~1.TXT", "Long Name Four.txt", "two/deep/Long Name Four.txt"},
      {"D:\\TWO\\DEEP\\..\\LONGNA~1.TXT", "Long Name Three.txt", "two/Long Name Three.txt"},
      {"D:\\TWO\\DEEP\\LONGNA~1.TXT", "Long Name Four.txt", "two/deep/Long Name Four.txt"},
      {"D:DEEP\\LONGNA~1.TXT", "Long Name Four.txt", "two/deep/Long Name Four.txt"},
      {"D:LONGNA~1.TXT", "Long Name Three.txt", "two/Long Name Three.txt"},
      {"D:\\CAF__D~1\\LONGNA~1.TXT", "Long Name Five.txt", "caf\xc3\xa9 dir/Long Name Five.txt"},
      {"D:\\CAF__D~1\\LONGNA~1.TXT", "Long Name Five.txt", "caf\xc3\xa9 dir/Long Name Five.txt"},
      {"D:\\OLD.BAK", "old.bak", "old.bak"},
  };
  for (const HostNameStep& step : steps) {
    std::string cells;
    std::string path;
    const bool given = files_->HostName(step.name, cells);
    EXPECT_EQ(given, step.cells != nullptr) << step.name;
    EXPECT_EQ(files_->HostPath(step.name, path), step.cells != nullptr) << step.name;
    if (given && step.cells != nullptr) {
      EXPECT_EQ(cells, step.cells) << step.name;
      EXPECT_EQ(path, tree_.Path(step.path)) << step.name;
    }
  }
  // ONE moved away: once the root is read again (after an erase in it, both
  // reached through ONE\..), its names lead nowhere, asked for right after
  // they last did.
  std::string cells;
  ASSERT_TRUE(files_->HostName("D:\\ONE\\LONGNA~1.TXT", cells));
  ASSERT_EQ(std::rename(tree_.Path("one").c_str(), tree_.Path("moved").c_str()), 0);
  ASSERT_EQ(files_->Erase("D:\\ONE\\..\\OLD.BAK"), DosOk);
  ASSERT_EQ(Names("D:\\ONE\\..\\*.*", AllMask), (std::vector<std::string>{"CAF__D~1", "MOVED", "TWO"}));
  std::string path;
  EXPECT_FALSE(files_->HostName("D:\\ONE\\LONGNA~1.TXT", cells));
  EXPECT_FALSE(files_->HostPath("D:\\ONE\\LONGNA~1.TXT", path));
  EXPECT_FALSE(files_->HostName("D:\\ONE\\LONGNA~2.TXT", cells));
  EXPECT_FALSE(files_->HostPath("D:\\ONE\\LONGNA~2.TXT", path));
}

}  // namespace
}  // namespace kolv
