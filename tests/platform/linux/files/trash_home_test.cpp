// Which home trash a file may go to: one no other user can write, holding
// private files/ and info/, itself or through a link the user made; where
// the home trash would be made, only under a directory the user owns.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "trash_fixture.h"

namespace kolv {
namespace {

// Lays out a home trash in the temp tree, searches drive D: and erases the file found, then looks
// at where its content went. One set of cases varies the mode of a single directory, reached
// directly or through a link. The others vary who owns the directory or the link, and which
// variable names the base. Each test prepares the trash and the environment before Start, and
// searches before it erases. A refusal must leave the file and the trash as they were.
struct HomeModeCase {
  const char* component;  // "Trash", "files" or "info"
  bool throughLink;       // xdg/Trash a link to the directory holding files/ and info/
  mode_t mode;
  bool accepted;
};

// The mode prints in octal without its leading zero: files at 0750 gives "files_750", a linked
// Trash at 0700 gives "Trash_linked_700".
void PrintTo(const HomeModeCase& c, std::ostream* out) {
  *out << c.component << (c.throughLink ? "_linked_" : "_") << std::oct << c.mode;
}

class TrashHomeModeTest : public TrashTest, public ::testing::WithParamInterface<HomeModeCase> {};

TEST_P(TrashHomeModeTest, TakesTheFileOnlyIntoATrashClosedToOtherUsers) {
  const HomeModeCase& c = GetParam();
  const std::string trash = c.throughLink ? "target" : Home;
  for (const std::string& dir : {trash, trash + "/files", trash + "/info"}) {
    tree_.AddDirectory(dir);
    // chmod sets the exact bits whatever the umask, so the one directory changed below is the only
    // one that differs from 0700.
    ASSERT_EQ(chmod(tree_.Path(dir).c_str(), 0700), 0);
  }
  if (c.throughLink) tree_.AddSymlink(Home, tree_.Path("target"));
  // In a linked case "Trash" means the link's target, so the mode lands on the directory itself
  // and "files" becomes target/files.
  const std::string component = std::string(c.component) == "Trash" ? trash : trash + "/" + c.component;
  ASSERT_EQ(chmod(tree_.Path(component).c_str(), c.mode), 0);
  tree_.AddFile("a.bak", "content");
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  if (c.accepted) {
    ASSERT_EQ(files_->Erase("D:\\A.BAK"), DosOk) << files_->EraseErrorWords();
    EXPECT_EQ(tree_.Contents(trash + "/files/a.bak"), "content");
    EXPECT_EQ(Listing(trash + "/info"), std::set<std::string>{"a.bak.trashinfo"});
  } else {
    EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosAccessDenied);
    EXPECT_NE(files_->EraseErrorWords().find("open to other users"), std::string::npos) << files_->EraseErrorWords();
    EXPECT_EQ(tree_.Contents("a.bak"), "content");
    EXPECT_TRUE(Listing(trash + "/files").empty());
    EXPECT_TRUE(Listing(trash + "/info").empty());
  }
}

// The trash itself may be readable by others but not writable: 0755 passes, while 0770 has the
// group write bit and 0757 the write bit for others. files and info may give others nothing, so
// 0750 is already refused there.
INSTANTIATE_TEST_SUITE_P(
    Modes, TrashHomeModeTest,
    ::testing::Values(HomeModeCase{"Trash", false, 0700, true}, HomeModeCase{"Trash", false, 0750, true},
                      HomeModeCase{"Trash", false, 0755, true}, HomeModeCase{"Trash", false, 0770, false},
                      HomeModeCase{"Trash", false, 0757, false}, HomeModeCase{"Trash", false, 0777, false},
                      HomeModeCase{"files", false, 0700, true}, HomeModeCase{"files", false, 0750, false},
                      HomeModeCase{"files", false, 0755, false}, HomeModeCase{"info", false, 0700, true},
                      HomeModeCase{"info", false, 0750, false}, HomeModeCase{"info", false, 0755, false},
                      HomeModeCase{"Trash", true, 0700, true}, HomeModeCase{"Trash", true, 0750, true},
                      HomeModeCase{"Trash", true, 0755, true}, HomeModeCase{"Trash", true, 0770, false},
                      HomeModeCase{"Trash", true, 0757, false}, HomeModeCase{"Trash", true, 0777, false},
                      HomeModeCase{"files", true, 0755, false}, HomeModeCase{"info", true, 0750, false}));

// The erase refused for the home trash: the file kept, the reason said.
class TrashHomeOwnerTest : public TrashTest {
 protected:
  // The caller sets up the trash and environment first. A failed ASSERT here returns from this
  // helper only, and the caller's own checks still run.
  void ExpectRefused(const std::string& why) {
    tree_.AddFile("a.bak", "content");
    Start();
    ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
    EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosAccessDenied);
    EXPECT_EQ(files_->EraseErrorWords(), why);
    EXPECT_EQ(tree_.Contents("a.bak"), "content");
  }
};

TEST_F(TrashHomeOwnerTest, NoneIsMadeUnderADirectoryAnotherUserOwns) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  tree_.AddDirectory("theirs");
  // With 0755 nobody but the owner can write, so the owner is the only ground left for a refusal.
  ASSERT_EQ(chmod(tree_.Path("theirs").c_str(), 0755), 0);
  ASSERT_EQ(chown(tree_.Path("theirs").c_str(), 4242, 4242), 0);
  // Neither data nor share exists, so the nearest directory that does is theirs, the one the
  // message must name.
  setenv("XDG_DATA_HOME", tree_.Path("theirs/data/share").c_str(), 1);
  ExpectRefused("'" + tree_.Path("theirs") + "' is owned by another user");
  EXPECT_TRUE(Listing("theirs").empty());
}

TEST_F(TrashHomeOwnerTest, ALinkAnotherUserMadeIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root";
  for (const char* dir : {"target", "target/files", "target/info"}) {
    tree_.AddDirectory(dir);
    ASSERT_EQ(chmod(tree_.Path(dir).c_str(), 0700), 0);
  }
  tree_.AddSymlink(Home, tree_.Path("target"));
  // lchown changes the link and not its target, which stays root's with mode 0700; only the link's
  // owner differs from the accepted linked case.
  ASSERT_EQ(lchown(tree_.Path(Home).c_str(), 4242, 4242), 0);
  ExpectRefused("'" + tree_.Path(Home) + "' is a link another user made");
  EXPECT_TRUE(Listing("target/files").empty());
  EXPECT_TRUE(Listing("target/info").empty());
}

// A relative XDG_DATA_HOME is no base: the home trash is HOME's, never one
// in the working directory.
TEST_F(TrashHomeOwnerTest, ARelativeDataHomeLeavesTheTrashUnderHome) {
  const char* home = std::getenv("HOME");
  // Copied because the setenv below may invalidate the pointer; afterwards home is only compared
  // with null.
  const std::string oldHome = home != nullptr ? home : "";
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  tree_.AddDirectory("cwd");
  ASSERT_EQ(chdir(tree_.Path("cwd").c_str()), 0);
  setenv("XDG_DATA_HOME", "data", 1);
  setenv("HOME", tree_.Path("home").c_str(), 1);
  tree_.AddFile("a.bak", "content");
  Start();
  // Results are kept and asserted later: an ASSERT failing here would return with the working
  // directory and HOME still changed for later tests. A code of -1 means the erase was not tried.
  const bool listed = Names("D:\\*.BAK", FileMask) == std::vector<std::string>{"A.BAK"};
  const int code = listed ? files_->Erase("D:\\A.BAK") : -1;
  EXPECT_EQ(chdir(cwd), 0);
  // The fixture's TearDown restores XDG_DATA_HOME but not HOME.
  if (home != nullptr)
    setenv("HOME", oldHome.c_str(), 1);
  else
    unsetenv("HOME");
  ASSERT_TRUE(listed);
  EXPECT_EQ(code, DosOk) << files_->EraseErrorWords();
  EXPECT_EQ(tree_.Contents("home/.local/share/Trash/files/a.bak"), "content");
  // Had "data" been taken as a path from the working directory, it would show up here.
  EXPECT_TRUE(Listing("cwd").empty());
}

}  // namespace
}  // namespace kolv
