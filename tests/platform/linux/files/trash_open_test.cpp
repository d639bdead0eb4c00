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

// Opens entries of a temporary tree through OpenTrashComponent and checks which come back open and
// which are refused, with the reason in Why. The TrashOwner passed sets the rule for owner and
// mode, and the create flag says whether a missing name is made. Modes are set with chmod once a
// directory exists, so that one property at a time decides the result. Tests that need another
// owner are skipped unless run as root.
class TrashOpenTest : public ::testing::Test {
 protected:
  // The tree's root serves as the parent directory, and the effective uid as the user an owner is
  // compared with.
  TrashComponent Open(const std::string& name, TrashOwner owner, bool create) {
    OwnedDescriptor root(open(tree_.Root().c_str(), O_RDONLY | O_DIRECTORY));
    return OpenTrashComponent(root.Get(), tree_.Root(), name, geteuid(), owner, create);
  }
  mode_t Mode(const std::string& name) {
    struct stat st{};
    // lstat reports a link itself, not its target; the mask below keeps the sticky and set-id bits
    // along with the permissions.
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
  // With 0700 the target would pass the mode rule, so the link alone is what gets refused.
  ASSERT_EQ(chmod(tree_.Path("elsewhere").c_str(), 0700), 0);
  tree_.AddSymlink("trash", tree_.Path("elsewhere"));
  TrashComponent opened = Open("trash", TrashOwner::User, true);
  EXPECT_FALSE(opened.Directory.IsOpen());
  EXPECT_NE(opened.Why.find("is a symbolic link"), std::string::npos) << opened.Why;
  tree_.AddFile("plain");
  EXPECT_NE(Open("plain", TrashOwner::User, true).Why.find("is not a directory"), std::string::npos);
}

// A trash no other user can write (the trash tools' 0755 under umask 022)
// is used; what is in it, files/ and info/, is open to nobody else.
struct ModeCase {
  TrashOwner owner;
  mode_t mode;
  bool accepted;
};

// GoogleTest calls this to show the parameter; User with 0755 prints as trash_755.
void PrintTo(const ModeCase& c, std::ostream* out) {
  *out << (c.owner == TrashOwner::User ? "trash_" : "private_") << std::oct << c.mode;
}

class TrashModeTest : public TrashOpenTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TrashModeTest, IsAcceptedOnlyWhereNoOtherUserCanGetIn) {
  const ModeCase& c = GetParam();
  tree_.AddDirectory("d");
  ASSERT_EQ(chmod(tree_.Path("d").c_str(), c.mode), 0);
  TrashComponent opened = Open("d", c.owner, false);
  EXPECT_EQ(opened.Directory.IsOpen(), c.accepted) << opened.Why;
  EXPECT_EQ(opened.Why, c.accepted ? "" : '\'' + tree_.Path("d") + "' is open to other users");
  // Anyone opens the same directory in every case, 0777 included, so a refusal above comes from
  // the owner rule and not from the open itself.
  EXPECT_TRUE(Open("d", TrashOwner::Anyone, false).Directory.IsOpen());
}

// User fails on a write bit for group or others: 0755 & 022 is 0, but 0770 & 022 is 020. Private
// fails on any bit of theirs: 0701 & 077 is 01.
INSTANTIATE_TEST_SUITE_P(
    Modes, TrashModeTest,
    ::testing::Values(ModeCase{TrashOwner::User, 0700, true}, ModeCase{TrashOwner::User, 0750, true},
                      ModeCase{TrashOwner::User, 0755, true}, ModeCase{TrashOwner::User, 0770, false},
                      ModeCase{TrashOwner::User, 0757, false}, ModeCase{TrashOwner::User, 0777, false},
                      ModeCase{TrashOwner::Private, 0700, true}, ModeCase{TrashOwner::Private, 0750, false},
                      ModeCase{TrashOwner::Private, 0755, false}, ModeCase{TrashOwner::Private, 0701, false}));

TEST_F(TrashOpenTest, OnesOtherUsersOwnAreRefused) {
  tree_.AddDirectory("theirs");
  ASSERT_EQ(chmod(tree_.Path("theirs").c_str(), 0700), 0);
  if (geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  ASSERT_EQ(chown(tree_.Path("theirs").c_str(), 4242, 4242), 0);
  // Mode 0700 satisfies both rules, so ownership decides.
  for (TrashOwner owner : {TrashOwner::User, TrashOwner::Private}) {
    TrashComponent theirs = Open("theirs", owner, false);
    EXPECT_FALSE(theirs.Directory.IsOpen());
    EXPECT_EQ(theirs.Why, '\'' + tree_.Path("theirs") + "' is owned by another user");
  }
}

// The shared .Trash of a top directory: root's, sticky; any other refused.
TEST_F(TrashOpenTest, TheSharedTrashIsRootsWithTheStickyBit) {
  if (geteuid() != 0) GTEST_SKIP() << "a directory of root's and another user's needs root";
  tree_.AddDirectory(".Trash");
  ASSERT_EQ(chmod(tree_.Path(".Trash").c_str(), 01777), 0);
  EXPECT_TRUE(Open(".Trash", TrashOwner::RootSticky, false).Directory.IsOpen());
  ASSERT_EQ(chmod(tree_.Path(".Trash").c_str(), 0777), 0);
  EXPECT_FALSE(Open(".Trash", TrashOwner::RootSticky, false).Directory.IsOpen());
  // The sticky bit is back before the owner changes, so this last refusal is due to the owner
  // alone.
  ASSERT_EQ(chmod(tree_.Path(".Trash").c_str(), 01777), 0);
  ASSERT_EQ(chown(tree_.Path(".Trash").c_str(), 4242, 4242), 0);
  EXPECT_FALSE(Open(".Trash", TrashOwner::RootSticky, false).Directory.IsOpen());
}

}  // namespace
}  // namespace kolv
