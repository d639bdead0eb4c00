// A trash's components opened on their parent without following links and
// checked for their owner.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/linux/files/trash_open.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

class TrashOpenTest : public ::testing::Test {
 protected:
  TrashComponent Open(const std::string& name, TrashOwner owner, bool create) {
    OwnedDescriptor root(open(tree_.Root().c_str(), O_RDONLY | O_DIRECTORY));
    return OpenTrashComponent(root.Get(), tree_.Root(), name, geteuid(), owner, create);
  }
  mode_t Mode(const std::string& name) {
    struct stat st{};
    EXPECT_EQ(lstat(tree_.Path(name).c_str(), &st), 0);
    return st.st_mode & 07777;
  }
  TempTree tree_;
};

TEST_F(TrashOpenTest, AMissingComponentIsMadeForTheUserAlone) {
  TrashComponent made = Open(".Trash-1", TrashOwner::User, true);
  ASSERT_TRUE(made.Directory.IsOpen()) << made.Why;
  EXPECT_EQ(Mode(".Trash-1"), 0700u);
  EXPECT_FALSE(Open("missing", TrashOwner::User, false).Directory.IsOpen());
  EXPECT_FALSE(tree_.Exists("missing"));
}

TEST_F(TrashOpenTest, ALinkIsRefusedAndNotFollowed) {
  tree_.AddDirectory("elsewhere");
  ASSERT_EQ(chmod(tree_.Path("elsewhere").c_str(), 0700), 0);
  tree_.AddSymlink("trash", tree_.Path("elsewhere"));
  TrashComponent opened = Open("trash", TrashOwner::User, true);
  EXPECT_FALSE(opened.Directory.IsOpen());
  EXPECT_NE(opened.Why.find("is a symbolic link"), std::string::npos) << opened.Why;
  tree_.AddFile("plain");
  EXPECT_NE(Open("plain", TrashOwner::User, true).Why.find("is not a directory"), std::string::npos);
}

TEST_F(TrashOpenTest, OnesOtherUsersOwnOrCanReadAreRefused) {
  tree_.AddDirectory("open");
  ASSERT_EQ(chmod(tree_.Path("open").c_str(), 0755), 0);
  EXPECT_NE(Open("open", TrashOwner::User, false).Why.find("is open to other users"), std::string::npos);
  EXPECT_TRUE(Open("open", TrashOwner::Anyone, false).Directory.IsOpen());
  tree_.AddDirectory("theirs");
  ASSERT_EQ(chmod(tree_.Path("theirs").c_str(), 0700), 0);
  if (geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  ASSERT_EQ(chown(tree_.Path("theirs").c_str(), 4242, 4242), 0);
  TrashComponent theirs = Open("theirs", TrashOwner::User, false);
  EXPECT_FALSE(theirs.Directory.IsOpen());
  EXPECT_EQ(theirs.Why, "'" + tree_.Path("theirs") + "' is owned by another user");
}

// The shared .Trash of a top directory: root's, sticky; any other refused.
TEST_F(TrashOpenTest, TheSharedTrashIsRootsWithTheStickyBit) {
  if (geteuid() != 0) GTEST_SKIP() << "a directory of root's and another user's needs root";
  tree_.AddDirectory(".Trash");
  ASSERT_EQ(chmod(tree_.Path(".Trash").c_str(), 01777), 0);
  EXPECT_TRUE(Open(".Trash", TrashOwner::RootSticky, false).Directory.IsOpen());
  ASSERT_EQ(chmod(tree_.Path(".Trash").c_str(), 0777), 0);
  EXPECT_FALSE(Open(".Trash", TrashOwner::RootSticky, false).Directory.IsOpen());
  ASSERT_EQ(chmod(tree_.Path(".Trash").c_str(), 01777), 0);
  ASSERT_EQ(chown(tree_.Path(".Trash").c_str(), 4242, 4242), 0);
  EXPECT_FALSE(Open(".Trash", TrashOwner::RootSticky, false).Directory.IsOpen());
}

}  // namespace
}  // namespace kolv
