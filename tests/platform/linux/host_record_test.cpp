// What the host file services give the record: the host path behind each
// short name, and the host's error behind a refusal.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/linux/files/host_files.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

constexpr std::uint8_t AllMask = 0x16;

class HostRecordPaths : public ::testing::Test {
 protected:
  FileServices& Start() {
    files_ = &StartHostFiles({HostDrive{'D', tree_.Root(), ""}}, 'D');
    return *files_;
  }
  // Lists `pattern`, as the search does before anything is recorded.
  void List(const std::string& pattern) {
    SearchRecord rec{};
    for (int code = files_->FindFirst(pattern.c_str(), AllMask, rec); code == DosOk;
         code = files_->FindNext(rec)) {
    }
  }
  std::string PathOf(const char* name) {
    std::string path = "none";
    return files_->HostPath(name, path) ? path : "none";
  }

  TempTree tree_;
  FileServices* files_ = nullptr;
};

TEST_F(HostRecordPaths, EachShortNameGivesTheHostEntryItStandsFor) {
  tree_.AddFile("sub dir/Long File Name.text");
  tree_.AddFile("sub dir/na\xffve.bak");
  tree_.AddFile("README.MD");
  tree_.AddFile("readme.md");
  tree_.AddFile(".hidden");
  Start();
  List("D:\\*.*");
  List("D:\\SUBDIR~1\\*.*");
  EXPECT_EQ(PathOf("D:\\SUBDIR~1\\LONGFI~1.TEX"), tree_.Path("sub dir/Long File Name.text"));
  EXPECT_EQ(PathOf("D:\\SUBDIR~1\\NA_VE~1.BAK"), tree_.Path("sub dir/na\xffve.bak"));
  EXPECT_EQ(PathOf("D:\\README.MD"), tree_.Path("README.MD"));
  EXPECT_EQ(PathOf("D:\\README~1.MD"), tree_.Path("readme.md"));
  EXPECT_EQ(PathOf("D:\\HIDDEN~1"), tree_.Path(".hidden"));
  EXPECT_EQ(PathOf("D:\\NOSUCH.TXT"), "none");
  EXPECT_EQ(PathOf("Q:\\README.MD"), "none");
  // Lower case is no other name for it: the table's names only.
  EXPECT_EQ(PathOf("D:\\readme~1.md"), tree_.Path("readme.md"));
}

TEST_F(HostRecordPaths, AnErasedEntryKeepsItsPath) {
  tree_.AddFile("old/MEETING notes.bak");
  Start();
  List("D:\\OLD\\*.BAK");
  ASSERT_EQ(files_->Erase("D:\\OLD\\MEETIN~1.BAK"), DosOk);
  EXPECT_FALSE(tree_.Exists("old/MEETING notes.bak"));
  EXPECT_EQ(PathOf("D:\\OLD\\MEETIN~1.BAK"), tree_.Path("old/MEETING notes.bak"));
}

// The drive C: of the program: the host's root, so a path has one slash
// between components.
TEST(HostRecordRoot, PathsOnTheRootDriveHaveOneSlashEach) {
  TempTree tree;
  tree.AddFile("a file.txt");
  FileServices& files = StartHostFiles({HostDrive{'C', "/", tree.Root().substr(1)}}, 'C');
  SearchRecord rec{};
  ASSERT_EQ(files.FindFirst("*.TXT", AllMask, rec), DosOk);
  std::string path;
  ASSERT_TRUE(files.HostPath(rec.Name, path));
  EXPECT_EQ(path, tree.Path("a file.txt"));
  EXPECT_EQ(path.find("//"), std::string::npos) << path;
}

TEST_F(HostRecordPaths, ARefusalOfTheServicesOwnHasNoHostError) {
  tree_.AddFile("ro.txt", "keep");
  tree_.MakeReadOnly("ro.txt");
  tree_.AddFile("sub/x.txt");
  Start();
  List("D:\\*.*");
  List("D:\\SUB\\*.*");
  EXPECT_EQ(files_->Erase("D:\\RO.TXT"), DosAccessDenied);
  EXPECT_EQ(files_->EraseError(), 0);
  tree_.Remove("sub");
  EXPECT_EQ(files_->Erase("D:\\SUB\\X.TXT"), DosPathNotFound);
  EXPECT_EQ(files_->EraseError(), ENOENT);
  // A later erase does not keep an earlier one's error.
  EXPECT_EQ(files_->Erase("D:\\RO.TXT"), DosAccessDenied);
  EXPECT_EQ(files_->EraseError(), 0);
}

}  // namespace
}  // namespace kolv
