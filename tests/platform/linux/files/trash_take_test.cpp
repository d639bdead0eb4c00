// Erase under --trash: each file into the home trash with its info, under a
// free name, never deleted, and nothing of a trash ever taken.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/files/trash_info.h"
#include "support/in_process.h"
#include "trash_fixture.h"

namespace kolv {
namespace {

TEST_F(TrashTest, AFileGoesToTheHomeTrashWithItsInfo) {
  tree_.AddFile("sub/a.bak", "content");
  Start();
  ASSERT_EQ(Names("D:\\SUB\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  EXPECT_TRUE(files_->Trashing());
  ASSERT_EQ(files_->Erase("D:\\SUB\\A.BAK"), DosOk);
  EXPECT_FALSE(tree_.Exists("sub/a.bak"));
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/a.bak"), "content");
  EXPECT_EQ(files_->TrashedTo(), tree_.Path("xdg/Trash/files/a.bak"));
  const std::string info = tree_.Contents("xdg/Trash/info/a.bak.trashinfo");
  EXPECT_EQ(info.substr(0, info.find("DeletionDate=")),
            "[Trash Info]\nPath=" + PercentEncoded(tree_.Path("sub/a.bak")) + "\n");
  EXPECT_EQ(info.size(), info.find("DeletionDate=") + 13 + 19 + 1);
  struct stat st{};
  ASSERT_EQ(stat(tree_.Path("xdg/Trash").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Without --trash nothing changes: the file is removed, no trash is made.
TEST_F(TrashTest, WithoutTheWordTheFileIsRemoved) {
  SetTrash(false);
  tree_.AddFile("a.bak");
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  EXPECT_FALSE(files_->Trashing());
  ASSERT_EQ(files_->Erase("D:\\A.BAK"), DosOk);
  EXPECT_FALSE(tree_.Exists("a.bak"));
  EXPECT_FALSE(tree_.Exists("xdg/Trash"));
}

// files/NAME already there without its info (a crashed tool's): the rename
// never replaces it, the info just made is removed, the next name is taken.
TEST_F(TrashTest, AnEntryAlreadyInFilesIsNeverReplaced) {
  tree_.AddFile("a.bak", "mine");
  tree_.AddFile("xdg/Trash/files/a.bak", "stray");
  tree_.AddDirectory("xdg/Trash/info");
  for (const char* dir : {"xdg/Trash", "xdg/Trash/files", "xdg/Trash/info"}) chmod(tree_.Path(dir).c_str(), 0700);
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  ASSERT_EQ(files_->Erase("D:\\A.BAK"), DosOk);
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/a.bak"), "stray");
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/a.bak_1"), "mine");
  EXPECT_EQ(Listing("xdg/Trash/info"), std::set<std::string>{"a.bak_1.trashinfo"});
}

TEST_F(TrashTest, ALongNameIsCutToFitWithItsInfo) {
  const std::string name = std::string(246, 'n') + ".bak";  // 250 bytes
  tree_.AddFile(name, "long");
  Start();
  ASSERT_EQ(Find("D:\\*.BAK", FileMask).size(), 1u);
  std::string dos = Names("D:\\*.BAK", FileMask)[0];
  ASSERT_EQ(files_->Erase(("D:\\" + dos).c_str()), DosOk);
  const std::set<std::string> info = Listing("xdg/Trash/info");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_LE(info.begin()->size(), 255u);
  const std::string trashed = info.begin()->substr(0, info.begin()->size() - 10);
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/" + trashed), "long");
  EXPECT_NE(tree_.Contents("xdg/Trash/info/" + *info.begin()).find(name), std::string::npos);
}

// 300 files of one name, each under its own name with its own info.
TEST_F(TrashTest, ManyFilesOfOneNameEachTakeTheirOwn) {
  for (int i = 0; i < 300; ++i) tree_.AddFile('d' + std::to_string(i) + "/x.bak", std::to_string(i));
  Start();
  for (int i = 0; i < 300; ++i) {
    const std::string dos = "D:\\D" + std::to_string(i) + "\\X.BAK";
    ASSERT_EQ(Names(dos, FileMask).size(), 1u);
    ASSERT_EQ(files_->Erase(dos.c_str()), DosOk) << i;
  }
  const std::set<std::string> trashed = Listing("xdg/Trash/files");
  EXPECT_EQ(trashed.size(), 300u);
  std::set<std::string> contents;
  for (const std::string& name : trashed) {
    contents.insert(tree_.Contents("xdg/Trash/files/" + name));
    EXPECT_TRUE(tree_.Exists("xdg/Trash/info/" + name + ".trashinfo")) << name;
  }
  EXPECT_EQ(contents.size(), 300u);
  EXPECT_EQ(Listing("xdg/Trash/info").size(), 300u);
}

// The steps a take reached, and the tree the seams act on.
std::vector<TrashStep>& StepsReached() {
  static std::vector<TrashStep> steps;
  return steps;
}
TempTree*& SeamTree() {
  static TempTree* tree = nullptr;
  return tree;
}
// The listed a.bak moved aside and "other" put in its place.
void SwapIn() {
  TempTree& tree = *SeamTree();
  std::rename(tree.Path("a.bak").c_str(), tree.Path("aside").c_str());
  std::rename(tree.Path("other").c_str(), tree.Path("a.bak").c_str());
}

class TrashSwapTest : public TrashTest {
 protected:
  void SetUp() override {
    TrashTest::SetUp();
    tree_.AddFile("a.bak", "listed");
    tree_.AddFile("other", "swapped in");
    Start();
    ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
    SeamTree() = &tree_;
    StepsReached().clear();
  }
  void ExpectTrashEmpty() {
    EXPECT_TRUE(Listing("xdg/Trash/files").empty());
    EXPECT_TRUE(Listing("xdg/Trash/info").empty());
  }
};

// A file swapped for another before the check is not the one listed: it
// stays, the info goes, and the rename is never reached.
TEST_F(TrashSwapTest, AFileSwappedBeforeTheCheckIsLeftInPlace) {
  SetTrashSeam([](TrashStep step) {
    StepsReached().push_back(step);
    if (step == TrashStep::Reserved) SwapIn();
  });
  EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosFileNotFound);
  EXPECT_EQ(tree_.Contents("a.bak"), "swapped in");
  EXPECT_EQ(tree_.Contents("aside"), "listed");
  ExpectTrashEmpty();
  EXPECT_EQ(StepsReached(), (std::vector<TrashStep>{TrashStep::Created, TrashStep::Written, TrashStep::Reserved}));
}

// Swapped between the check and the rename: the entry the rename took is
// found in files/ not to be the listed one, and goes back untouched.
TEST_F(TrashSwapTest, AFileSwappedBeforeTheRenameGoesBack) {
  SetTrashSeam([](TrashStep step) {
    StepsReached().push_back(step);
    if (step == TrashStep::Checked) SwapIn();
  });
  EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosFileNotFound);
  EXPECT_EQ(tree_.Contents("a.bak"), "swapped in");
  EXPECT_EQ(tree_.Contents("aside"), "listed");
  ExpectTrashEmpty();
  EXPECT_EQ(StepsReached().back(), TrashStep::Undoing);
}

// ... and where a new file took the name meanwhile, that one is never
// replaced: the swapped-in file stays in the trash with its info, and the
// refusal says where.
TEST_F(TrashSwapTest, ANewFileAtTheNameMeanwhileIsLeftAlone) {
  SetTrashSeam([](TrashStep step) {
    if (step == TrashStep::Checked) SwapIn();
    if (step == TrashStep::Renamed) SeamTree()->AddFile("a.bak", "new");
  });
  EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosAccessDenied);
  EXPECT_EQ(tree_.Contents("a.bak"), "new");
  EXPECT_EQ(tree_.Contents("aside"), "listed");
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/a.bak"), "swapped in");
  EXPECT_EQ(Listing("xdg/Trash/info"), std::set<std::string>{"a.bak.trashinfo"});
  EXPECT_NE(files_->EraseErrorWords().find("'" + tree_.Path("xdg/Trash/files/a.bak") + "'"), std::string::npos)
      << files_->EraseErrorWords();
}

// The info made either way: as a file of no name linked to its name, or by
// its name where the file system has no files of no name.
class TrashInfoWayTest : public TrashTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TrashTest::SetUp();
    SetTrashUnnamedInfoRefused(GetParam());
  }
  void TearDown() override {
    SetTrashUnnamedInfoRefused(false);
    TrashTest::TearDown();
  }
};

// An old a.bak in the trash with its info: the new one takes the next name,
// and the old info is never written over.
TEST_P(TrashInfoWayTest, AnOldInfoOfTheNameIsNeverWrittenOver) {
  const std::string old = "[Trash Info]\nPath=/old/a.bak\nDeletionDate=2020-01-01T00:00:00\n";
  tree_.AddFile("xdg/Trash/files/a.bak", "old");
  tree_.AddFile("xdg/Trash/info/a.bak.trashinfo", old);
  for (const char* dir : {"xdg/Trash", "xdg/Trash/files", "xdg/Trash/info"}) chmod(tree_.Path(dir).c_str(), 0700);
  tree_.AddFile("a.bak", "new");
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  ASSERT_EQ(files_->Erase("D:\\A.BAK"), DosOk) << files_->EraseErrorWords();
  EXPECT_EQ(tree_.Contents("xdg/Trash/info/a.bak.trashinfo"), old);
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/a.bak"), "old");
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/a.bak_1"), "new");
  EXPECT_EQ(tree_.Contents("xdg/Trash/info/a.bak_1.trashinfo").substr(0, 18), "[Trash Info]\nPath=");
}

// A file that vanishes during its take, at any step before its rename: not
// found, and no info of it left.
TEST_P(TrashInfoWayTest, AFileThatVanishesIsNotFoundAndLeavesNoInfo) {
  for (TrashStep vanishAt : {TrashStep::Created, TrashStep::Written, TrashStep::Reserved, TrashStep::Checked}) {
    tree_.AddFile("a.bak", "content");
    Start();
    ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
    static TrashStep at;
    at = vanishAt;
    SeamTree() = &tree_;
    SetTrashSeam([](TrashStep step) {
      if (step == at) unlink(SeamTree()->Path("a.bak").c_str());
    });
    EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosFileNotFound) << static_cast<int>(vanishAt);
    EXPECT_TRUE(Listing("xdg/Trash/info").empty()) << static_cast<int>(vanishAt);
    EXPECT_TRUE(Listing("xdg/Trash/files").empty()) << static_cast<int>(vanishAt);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, TrashInfoWayTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "by_name" : "unnamed"); });

// The trash in the tree is no directory of it: a walk over the whole tree
// lists nothing in it, and a search in it is refused.
TEST_F(TrashTest, TheWalkNeverEntersATrash) {
  tree_.AddFile("keep.bak");
  tree_.AddFile("xdg/Trash/files/old.bak", "old");
  tree_.AddFile("xdg/Trash/info/old.bak.trashinfo", "[Trash Info]\n");
  for (const char* dir : {"xdg/Trash", "xdg/Trash/files", "xdg/Trash/info"}) chmod(tree_.Path(dir).c_str(), 0700);
  Start();
  std::vector<std::string> listed;
  std::size_t peak = 0;
  Walk(*files_, "D:\\", listed, peak);
  EXPECT_EQ(listed, std::vector<std::string>{"D:\\KEEP.BAK"});
  EXPECT_EQ(FirstCode("D:\\XDG\\TRASH\\INFO\\*.*", AllMask), DosPathNotFound);
  EXPECT_EQ(FirstCode("D:\\XDG\\TRASH\\*.*", AllMask), DosPathNotFound);
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/old.bak"), "old");
}

}  // namespace
}  // namespace kolv

namespace kolv {
namespace {

// A whole run: the trashed line in the record; a file that cannot be
// trashed ends the run as a refused Erase does, kept, with the reason.
TEST_F(TrashTest, ARunRecordsTrashedFilesAndEndsOnOneItCannotTrash) {
  tree_.AddFile("a.bak", "a");
  Start();
  KolvResult run = RunKolvInProcess("D:\\*.BAK /N", files_, "");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.record, "trashed '" + tree_.Path("a.bak") + "' to '" + tree_.Path("xdg/Trash/files/a.bak") + "'\n");

  tree_.AddFile("b.bak", "b");
  tree_.AddFile("other/Trash", "a file where the trash would be");
  setenv("XDG_DATA_HOME", tree_.Path("other").c_str(), 1);
  Start();
  run = RunKolvInProcess("D:\\*.BAK /N", files_, "");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("Erase : access denied"), std::string::npos) << run.output;
  EXPECT_EQ(run.record, "kolv: cannot trash '" + tree_.Path("b.bak") + "': '" + tree_.Path("other/Trash") +
                            "' is not a directory\n");
  EXPECT_EQ(tree_.Contents("b.bak"), "b");
}

}  // namespace
}  // namespace kolv
