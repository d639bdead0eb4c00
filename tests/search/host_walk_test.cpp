// The search over real host directories: long host names walked under their
// short names, links never followed, hidden directories and mount points not
// entered, and deep trees cut off where a search text would not fit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/linux/files/host_files.h"
#include "platform/outcome.h"
#include "search/file_list.h"
#include "search_flow.h"
#include "support/file_list_text.h"
#include "support/in_process.h"
#include "support/scoped_mount.h"
#include "support/temp_tree.h"
#include "support/work_window.h"

namespace kolv {
namespace {

class HostWalkTest : public ::testing::Test {
 protected:
  // Drive D: on the tree, its current directory `current`; then the main
  // flow up to the end of the search.
  void Search(const char* tail, const std::string& current = "work") {
    FileServices& files = StartHostFiles({HostDrive{'D', tree.Root(), current}}, 'D');
    StartTestPlatform(1 << 22, tail, &files);
    RunSearchStep(list);
    EXPECT_EQ(TestOutput(), "");
  }

  TempTree tree;
  FileList list;
};

TEST_F(HostWalkTest, LongHostNamesAreWalkedUnderTheirShortNames) {
  tree.AddFile("work/Long File Name.bak");
  tree.AddFile("work/notes.txt");
  tree.AddFile("work/readme.bak");
  tree.AddFile("work/Old Stuff/x.bak");
  tree.AddFile("work/Old Stuff/Deeper Still/y.bak");
  tree.AddDirectory("work/empty one");
  Search("*.bak /s");
  // Host name bytes order: upper case before lower case.
  EXPECT_EQ(FileListText(list),
            "D:\\WORK\\:LONGFI~1.BAK,README.BAK;D:\\WORK\\OLDSTU~1\\:X.BAK;"
            "D:\\WORK\\OLDSTU~1\\DEEPER~1\\:Y.BAK");
  EXPECT_EQ(WorkRows(Screen()), Rows({"D:\\WORK\\README.BAK", "D:\\WORK\\OLDSTU~1\\X.BAK",
                              "D:\\WORK\\OLDSTU~1\\DEEPER~1\\Y.BAK", "D:\\WORK\\EMPTYO~1\\"}));
  EXPECT_TRUE(tree.Exists("work/readme.bak")) << "the search deletes nothing";
}

TEST_F(HostWalkTest, LinksAreListedAsFilesAndNeverFollowed) {
  tree.AddFile("work/real/x.bak");
  tree.AddSymlink("work/f.bak", "real/x.bak");
  tree.AddSymlink("work/gone.bak", "nowhere/at/all");
  tree.AddSymlink("work/linkdir", "real");
  tree.AddSymlink("work/loop", ".");
  tree.AddSymlink("work/up", tree.Root());
  tree.AddFifo("work/pipe.bak");
  tree.AddSocket("work/sock.bak");
  Search("*.BAK /S");
  EXPECT_EQ(FileListText(list), "D:\\WORK\\:F.BAK,GONE.BAK;D:\\WORK\\REAL\\:X.BAK");
  EXPECT_EQ(WorkRows(Screen()), Rows({"D:\\WORK\\GONE.BAK", "D:\\WORK\\REAL\\X.BAK"}));
}

// As the shell's globs: no wildcard matches a dotfile, and the walk enters
// no hidden directory.
TEST_F(HostWalkTest, DotfilesNotMatchedHiddenDirectoriesNotEntered) {
  tree.AddFile("work/.hidden.bak");
  tree.AddFile("work/.git/x.bak");
  tree.AddFile("work/seen/y.bak");
  Search("*.BAK /S");
  EXPECT_EQ(FileListText(list), "D:\\WORK\\SEEN\\:Y.BAK");
  EXPECT_EQ(WorkRows(Screen()), Rows({"D:\\WORK\\", "D:\\WORK\\SEEN\\Y.BAK"}));
}

// Levels of one long host name each: every level adds 9 characters to the
// path, every level past 64 characters is walked, and the level whose path
// and pattern would pass 255 is not entered, and counted.
TEST_F(HostWalkTest, DeepTreeIsWalkedOnlyWhereTheSearchTextsFit) {
  std::string host = "work";
  std::string dos = "D:\\WORK\\";
  std::string expected;
  std::vector<std::string> rows;
  for (int level = 0; level <= 28; ++level) {
    tree.AddFile(host + "/file.bak");
    if (dos.size() + 5 <= PathSize) {
      if (!expected.empty()) expected += ';';
      expected += dos + ":FILE.BAK";
      rows.push_back(SearchRowPath(dos) + "FILE.BAK");
    }
    host += "/A rather long directory name";
    dos += "ARATHE~1\\";
  }
  ASSERT_EQ(rows.size(), 27u);
  Search("*.BAK /S");
  EXPECT_EQ(FileListText(list), expected);
  // The last 13 rows, and the empty row the last line end leaves.
  EXPECT_EQ(WorkRows(Screen()), Rows(std::vector<std::string>(rows.end() - 13, rows.end())));
  EXPECT_EQ(Outcome().NotSearched, 1u);
}

// The narrowest deep tree: one-letter levels, each adding 2 characters, so
// the walk holds a search open at every one of 121 levels at once; the file
// at the deepest level that fits is found, the level below is left out, and
// every level's search goes on after it: the sibling after the tree is walked.
TEST_F(HostWalkTest, TheDeepestNarrowTreeIsWalkedToItsLastLevelThatFits) {
  std::string host = "work";
  std::string dos = "D:\\WORK\\";
  for (int level = 1; level <= 122; ++level) {
    host += "/a";
    dos += "A\\";
  }
  tree.AddFile(host.substr(0, host.size() - 2) + "/deep.bak");
  tree.AddFile(host + "/deeper.bak");
  tree.AddFile("work/b/late.bak");
  Search("*.BAK /S");
  const std::string deepest = dos.substr(0, dos.size() - 2);
  ASSERT_EQ(deepest.size() + 5, PathSize);
  EXPECT_EQ(FileListText(list), deepest + ":DEEP.BAK;D:\\WORK\\B\\:LATE.BAK");
  EXPECT_EQ(Outcome().NotSearched, 1u);
}

enum class MountKind { Tmpfs, Bind };

// work/mnt is a mount point: of another file system, or a directory of the
// same one bound there (same device, another mount).
class HostMountTest : public HostWalkTest, public ::testing::WithParamInterface<MountKind> {
 protected:
  void SetUp() override {
    tree.AddFile("work/a.bak");
    tree.AddDirectory("work/mnt");
    tree.AddFile("work/plain/p.bak");
    if (GetParam() == MountKind::Tmpfs) {
      mount_ = std::make_unique<ScopedMount>(tree.Path("work/mnt"));
    } else {
      tree.AddDirectory("elsewhere");
      mount_ = std::make_unique<ScopedMount>(BindOf{tree.Path("elsewhere")}, tree.Path("work/mnt"));
    }
    if (!mount_->Mounted()) GTEST_SKIP() << "cannot mount here (needs root): " << mount_->Error();
    tree.AddFile("work/mnt/m.bak");
    tree.AddFile("work/mnt/inner/n.bak");
  }
  void TearDown() override { mount_.reset(); }

  std::unique_ptr<ScopedMount> mount_;
};

INSTANTIATE_TEST_SUITE_P(Mounts, HostMountTest, ::testing::Values(MountKind::Tmpfs, MountKind::Bind),
                         [](const ::testing::TestParamInfo<MountKind>& info) {
                           return info.param == MountKind::Tmpfs ? "Tmpfs" : "Bind";
                         });

TEST_P(HostMountTest, ASubdirectorySearchStaysOnOneMount) {
  Search("*.BAK /S");
  EXPECT_EQ(FileListText(list), "D:\\WORK\\:A.BAK;D:\\WORK\\PLAIN\\:P.BAK");
  EXPECT_EQ(WorkRows(Screen()), Rows({"D:\\WORK\\A.BAK", "D:\\WORK\\PLAIN\\P.BAK"}));
}

TEST_P(HostMountTest, AMountedFileSystemIsSearchedByNamingIt) {
  Search("\\WORK\\MNT\\*.BAK /S");
  EXPECT_EQ(FileListText(list), "D:\\WORK\\MNT\\:M.BAK;D:\\WORK\\MNT\\INNER\\:N.BAK");
}

TEST_P(HostMountTest, AMountedFileSystemIsSearchedFromInside) {
  Search("*.BAK", "work/mnt");
  EXPECT_EQ(FileListText(list), "D:\\WORK\\MNT\\:M.BAK");
}

}  // namespace
}  // namespace kolv
