// The trash of a second file system: its top directory's .Trash-$uid, or
// root's shared .Trash; and every trash that cannot serve a file refused
// with the file kept and no info left. Mounting needs root.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/scoped_mount.h"
#include "trash_fixture.h"

namespace kolv {
namespace {

class TrashMountTest : public TrashTest {
 protected:
  // A tmpfs at m/ with `file` in it, listed on drive D:.
  bool MountWith(const std::string& file) {
    tree_.AddDirectory("m");
    mount_ = std::make_unique<ScopedMount>(tree_.Path("m"));
    if (!mount_->Mounted()) return false;
    tree_.AddFile("m/" + file, "kept");
    Start();
    return Names("D:\\M\\*.BAK", FileMask).size() == 1;
  }
  std::string Uid() const { return std::to_string(geteuid()); }
  // The erase refused, the file kept, no info anywhere on the mount.
  void ExpectRefused(const std::string& why) {
    EXPECT_EQ(files_->Erase("D:\\M\\A.BAK"), DosAccessDenied);
    EXPECT_NE(files_->EraseErrorWords().find(why), std::string::npos) << files_->EraseErrorWords();
    EXPECT_EQ(tree_.Contents("m/a.bak"), "kept");
    for (const std::string& info : {"m/.Trash-" + Uid() + "/info", "m/.Trash/" + Uid() + "/info"})
      EXPECT_TRUE(Listing(info).empty()) << info;
  }
  std::unique_ptr<ScopedMount> mount_;
};

#define MOUNT_OR_SKIP(file) \
  if (!MountWith(file)) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << mount_->Error()

TEST_F(TrashMountTest, AFileOfAnotherFileSystemGoesToItsTopDirectorysTrash) {
  MOUNT_OR_SKIP("a.bak");
  ASSERT_EQ(files_->Erase("D:\\M\\A.BAK"), DosOk);
  const std::string trash = "m/.Trash-" + Uid();
  EXPECT_EQ(tree_.Contents(trash + "/files/a.bak"), "kept");
  EXPECT_EQ(tree_.Contents(trash + "/info/a.bak.trashinfo").substr(0, 26), "[Trash Info]\nPath=a.bak\nDe");
  EXPECT_TRUE(Listing("xdg").empty());  // no home trash made for it
}

TEST_F(TrashMountTest, RootsStickyTrashIsUsedAndAUserMadeOnePassedOver) {
  MOUNT_OR_SKIP("a.bak");
  tree_.AddDirectory("m/.Trash");
  ASSERT_EQ(chmod(tree_.Path("m/.Trash").c_str(), 01777), 0);
  ASSERT_EQ(chown(tree_.Path("m/.Trash").c_str(), 4242, 4242), 0);
  tree_.AddFile("m/b.bak", "second");
  ASSERT_EQ(files_->Erase("D:\\M\\A.BAK"), DosOk);
  EXPECT_EQ(tree_.Contents("m/.Trash-" + Uid() + "/files/a.bak"), "kept");
  if (geteuid() != 0) return;
  // Root's own: used, its $uid made in it. A new run finds trashes afresh.
  ASSERT_EQ(chown(tree_.Path("m/.Trash").c_str(), 0, 0), 0);
  Start();
  ASSERT_EQ(Names("D:\\M\\*.BAK", FileMask), std::vector<std::string>{"B.BAK"});
  ASSERT_EQ(files_->Erase("D:\\M\\B.BAK"), DosOk);
  EXPECT_EQ(tree_.Contents("m/.Trash/" + Uid() + "/files/b.bak"), "second");
}

TEST_F(TrashMountTest, ATrashThatIsALinkIsRefused) {
  MOUNT_OR_SKIP("a.bak");
  tree_.AddDirectory("m/elsewhere/files");
  tree_.AddDirectory("m/elsewhere/info");
  tree_.AddSymlink("m/.Trash-" + Uid(), tree_.Path("m/elsewhere"));
  ExpectRefused("is a symbolic link");
  EXPECT_TRUE(Listing("m/elsewhere/files").empty());
}

TEST_F(TrashMountTest, AnotherUsersTrashIsRefused) {
  MOUNT_OR_SKIP("a.bak");
  if (geteuid() != 0) GTEST_SKIP() << "giving a trash to another user needs root";
  tree_.AddDirectory("m/.Trash-" + Uid() + "/info");
  ASSERT_EQ(chmod(tree_.Path("m/.Trash-" + Uid()).c_str(), 0700), 0);
  ASSERT_EQ(chown(tree_.Path("m/.Trash-" + Uid()).c_str(), 4242, 4242), 0);
  ExpectRefused("'" + tree_.Path("m/.Trash-" + Uid()) + "' is owned by another user");
}

// Its trash made before the mount went read-only: the info cannot be made,
// either way, and the reason is that of the first name, never of another
// name tried after it.
TEST_F(TrashMountTest, AReadOnlyMountKeepsItsFile) {
  MOUNT_OR_SKIP("a.bak");
  const std::string trash = "m/.Trash-" + Uid();
  for (const std::string& dir : {trash, trash + "/files", trash + "/info"}) {
    tree_.AddDirectory(dir);
    ASSERT_EQ(chmod(tree_.Path(dir).c_str(), 0700), 0);
  }
  ASSERT_EQ(mount(nullptr, tree_.Path("m").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  for (bool byName : {false, true}) {
    SetTrashUnnamedInfoRefused(byName);
    Start();
    ASSERT_EQ(Names("D:\\M\\*.BAK", FileMask).size(), 1u);
    ExpectRefused("Read-only file system");
    EXPECT_EQ(files_->EraseErrorWords(),
              "cannot make '" + tree_.Path(trash + "/info/a.bak.trashinfo") + "': Read-only file system");
  }
  SetTrashUnnamedInfoRefused(false);
}

// A full disk: the info cannot be written whole, and goes.
TEST_F(TrashMountTest, AFullTrashKeepsItsFileAndLeavesNoInfo) {
  MOUNT_OR_SKIP("a.bak");
  const std::string trash = "m/.Trash-" + Uid();
  for (const std::string& dir : {trash, trash + "/files", trash + "/info"}) {
    tree_.AddDirectory(dir);
    ASSERT_EQ(chmod(tree_.Path(dir).c_str(), 0700), 0);
  }
  OwnedDescriptor fill(open(tree_.Path("m/fill").c_str(), O_WRONLY | O_CREAT, 0600));
  const std::string block(4096, 'f');
  while (write(fill.Get(), block.data(), block.size()) > 0) {
  }
  ExpectRefused("No space left on device");
}

// A .Trash/$uid whose files/ is a link is passed over for .Trash-$uid.
TEST_F(TrashMountTest, ASharedTrashWithALinkedFilesFallsBackToTheUsersOwn) {
  MOUNT_OR_SKIP("a.bak");
  if (geteuid() != 0) GTEST_SKIP() << "root's shared trash needs root";
  const std::string mine = "m/.Trash/" + Uid();
  tree_.AddDirectory(mine + "/info");
  tree_.AddDirectory("m/elsewhere");
  tree_.AddSymlink(mine + "/files", tree_.Path("m/elsewhere"));
  ASSERT_EQ(chmod(tree_.Path("m/.Trash").c_str(), 01777), 0);
  for (const std::string& dir : {mine, mine + "/info", std::string("m/elsewhere")})
    ASSERT_EQ(chmod(tree_.Path(dir).c_str(), 0700), 0);
  ASSERT_EQ(files_->Erase("D:\\M\\A.BAK"), DosOk) << files_->EraseErrorWords();
  EXPECT_EQ(tree_.Contents("m/.Trash-" + Uid() + "/files/a.bak"), "kept");
  EXPECT_TRUE(Listing("m/elsewhere").empty());
  EXPECT_TRUE(Listing(mine + "/info").empty());
}

// A top directory's entry named like a trash but of no user (.Trash-abc) is
// a directory as any other: searched, and no place the command line refuses.
TEST_F(TrashMountTest, OnlyATrashsOwnNameIsNoPlaceToSearch) {
  MOUNT_OR_SKIP("a.bak");
  tree_.AddFile("m/.Trash-abc/x.bak");
  tree_.AddFile("m/.Trash-" + Uid() + "/files/y.bak");
  Start();
  // Both DOS forms are the ones a command line gives (a dotfile is matched
  // by no wildcard, so it is named).
  std::string notTrash, trash;
  ASSERT_EQ(files_->NameHostPath(tree_.Path("m/.Trash-abc/").c_str(), notTrash), HostNamed::Entry);
  ASSERT_EQ(files_->NameHostPath(tree_.Path("m/.Trash-" + Uid() + "/files/").c_str(), trash), HostNamed::Entry);
  EXPECT_EQ(Names(notTrash + "*.BAK", FileMask), std::vector<std::string>{"X.BAK"});
  EXPECT_FALSE(files_->InsideTrash((notTrash + "*.BAK").c_str()));
  EXPECT_EQ(FirstCode(trash + "*.BAK", FileMask), DosPathNotFound) << trash;
  EXPECT_TRUE(files_->InsideTrash((trash + "*.BAK").c_str()));
}

TEST_F(TrashMountTest, AFileBelowABindMountIsRefused) {
  tree_.AddFile("source/a.bak", "kept");
  tree_.AddDirectory("m");
  mount_ = std::make_unique<ScopedMount>(BindOf{tree_.Path("source")}, tree_.Path("m"));
  if (!mount_->Mounted()) GTEST_SKIP() << "cannot bind a directory here (needs root): " << mount_->Error();
  Start();
  ASSERT_EQ(Names("D:\\M\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  ExpectRefused("no trash a rename can reach");
  EXPECT_TRUE(Listing("source").count(".Trash-" + Uid()) == 0);
}

// Trashes are found per mount and device: a file of the same device on
// another mount is served by its own, not refused as the bind mount's was.
TEST_F(TrashMountTest, ARefusalForOneMountIsNotAnotherMountsOfTheSameDevice) {
  tree_.AddFile("source/a.bak", "kept");
  tree_.AddFile("b.bak", "elsewhere");
  tree_.AddDirectory("m");
  mount_ = std::make_unique<ScopedMount>(BindOf{tree_.Path("source")}, tree_.Path("m"));
  if (!mount_->Mounted()) GTEST_SKIP() << "cannot bind a directory here (needs root): " << mount_->Error();
  Start();
  ASSERT_EQ(Names("D:\\M\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"B.BAK"});
  ExpectRefused("no trash a rename can reach");
  ASSERT_EQ(files_->Erase("D:\\B.BAK"), DosOk) << files_->EraseErrorWords();
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/b.bak"), "elsewhere");
}

}  // namespace
}  // namespace kolv
