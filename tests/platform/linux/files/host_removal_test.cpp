// Erase removes the listed entry and no other: a file renamed onto the name
// between the check and the removal is never the one removed, a private
// name that is taken is never replaced, a file system that cannot rename
// keeps its files, and one that keeps no birth times, or copies a file it
// renames (overlayfs), still removes the listed file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/trash_take.h"
#include "removal_fixture.h"
#include "support/in_process.h"
#include "support/scoped_mount.h"

namespace kolv {
namespace {

TempTree*& TheTree() {
  static TempTree* tree = nullptr;
  return tree;
}

// The steps the seams saw, in order: removal steps as "R0".."R6", the
// trash's as "T0".."T2".
std::vector<std::string>& Steps() {
  static std::vector<std::string> steps;
  return steps;
}

void RecordStep(RemovalStep step, const char*) { Steps().push_back("R" + std::to_string(static_cast<int>(step))); }
void RecordTrashStep(TrashStep step) { Steps().push_back("T" + std::to_string(static_cast<int>(step))); }

bool Exchange(const std::string& a, const std::string& b) {
  return renameat2(AT_FDCWD, TheTree()->Path(a).c_str(), AT_FDCWD, TheTree()->Path(b).c_str(), RENAME_EXCHANGE) == 0;
}

// The file's change time moved on: once the clock has passed its second,
// its mode set again.
bool MoveChangeTimeOn(const std::string& relative) {
  const std::string path = TheTree()->Path(relative);
  struct statx before;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_CTIME | STATX_MODE, &before) != 0) return false;
  struct timespec now{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
  } while (now.tv_sec <= before.stx_ctime.tv_sec && std::chrono::steady_clock::now() < deadline);
  struct statx after;
  do {
    if (chmod(path.c_str(), before.stx_mode & 07777) != 0 ||
        statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_CTIME, &after) != 0)
      return false;
  } while (after.stx_ctime.tv_sec == before.stx_ctime.tv_sec && std::chrono::steady_clock::now() < deadline);
  return after.stx_ctime.tv_sec != before.stx_ctime.tv_sec;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The racer: every listed fNN.bak but each third is swapped with its
// unlisted gNN.txt (RENAME_EXCHANGE) once it is checked and before it is
// removed, and one of those has its name taken again by a new file before
// it can go back.
constexpr int Pairs = 12;
constexpr int TakenAgain = 7;

std::string ListedName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%02d.bak", i);
  return name;
}
std::string UnlistedName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "g%02d.txt", i);
  return name;
}
bool Swapped(int i) { return i % 3 != 0; }

int& ChecksSeen() {
  static int checks = 0;
  return checks;
}

void Race(RemovalStep step, const char* name) {
  if (name[0] != 'f') return;
  const int i = std::atoi(name + 1);
  if (step == RemovalStep::Checked) {
    ++ChecksSeen();
    if (Swapped(i)) {
      EXPECT_TRUE(Exchange(ListedName(i), UnlistedName(i)));
    }
  }
  if (step == RemovalStep::Mismatched && i == TakenAgain) TheTree()->AddFile(ListedName(i), "a new file");
}

struct RaceCase {
  const char* name;
  bool trash;
  bool refuseFlag;
};

void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.name; }

class RemovalRaceTest : public RemovalTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(RemovalRaceTest, NoFileRenamedOntoAListedNameIsRemovedAndTheRecordIsTrue) {
  const RaceCase& c = GetParam();
  for (int i = 0; i < Pairs; ++i) {
    tree_.AddFile(ListedName(i), "listed " + std::to_string(i));
    tree_.AddFile(UnlistedName(i), "unlisted " + std::to_string(i));
  }
  TheTree() = &tree_;
  ChecksSeen() = 0;
  SetTrash(c.trash);
  RemovalSeam seam;
  seam.Step = Race;
  seam.RefuseFlag = c.refuseFlag;
  SetRemovalSeam(seam);
  KolvResult result = RunKolvInProcess("*.BAK /N", &Start(), "");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ChecksSeen(), Pairs) << "every file removed through its private name";

  const std::map<std::string, std::string> here = ByContent("");
  const std::map<std::string, std::string> trashed = ByContent("xdg/Trash/files");
  const std::set<std::string> kept = PrivateNames("");
  ASSERT_EQ(kept.size(), 1u);
  const std::string keptName = *kept.begin();
  std::vector<std::string> expected;
  for (int i = 0; i < Pairs; ++i) {
    const std::string listed = "listed " + std::to_string(i);
    const std::string unlisted = "unlisted " + std::to_string(i);
    const std::string path = tree_.Path(ListedName(i));
    if (i == TakenAgain) {
      EXPECT_EQ(tree_.Contents(keptName), unlisted);
      EXPECT_EQ(tree_.Contents(ListedName(i)), "a new file");
      expected.push_back("kolv: kept '" + tree_.Path(keptName) + "': it was not the listed file '" + path + "'");
    } else if (Swapped(i)) {
      EXPECT_EQ(tree_.Contents(ListedName(i)), unlisted);
    } else {
      EXPECT_EQ(here.count(unlisted), 1u) << unlisted;
    }
    if (Swapped(i)) {
      EXPECT_EQ(tree_.Contents(UnlistedName(i)), listed);
      continue;
    }
    EXPECT_EQ(here.count(listed), 0u) << listed;
    if (c.trash) {
      EXPECT_EQ(trashed.at(listed), ListedName(i));
      expected.push_back("trashed '" + path + "' to '" + tree_.Path("xdg/Trash/files/" + ListedName(i)) + "'");
    } else {
      expected.push_back("removed '" + path + "'");
    }
  }
  std::vector<std::string> lines = Lines(result.record);
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  if (c.trash) {
    EXPECT_EQ(Listing("xdg/Trash/info").size(), trashed.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovalRaceTest,
                         ::testing::Values(RaceCase{"Erase", false, false},
                                           RaceCase{"EraseWithoutTheRenameFlag", false, true},
                                           RaceCase{"TrashWithoutTheRenameFlag", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file no longer the one listed when its erase comes is never renamed:
// the check under its own name comes first.
struct SwappedCase {
  const char* name;
  bool trash;
  std::vector<std::string> steps;
};

void PrintTo(const SwappedCase& c, std::ostream* out) { *out << c.name; }

class SwappedBeforeTheRenameTest : public RemovalTest, public ::testing::WithParamInterface<SwappedCase> {};

TEST_P(SwappedBeforeTheRenameTest, IsNeverRenamed) {
  const SwappedCase& c = GetParam();
  tree_.AddFile("a.bak", "listed");
  SetTrash(c.trash);
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  TheTree() = &tree_;
  Steps().clear();
  RemovalSeam seam;
  seam.Step = RecordStep;
  SetRemovalSeam(seam);
  // Plain: before the erase; into the trash: once its info is written.
  if (c.trash) {
    SetTrashSeam([](TrashStep step) {
      RecordTrashStep(step);
      if (step == TrashStep::Written) {
        TheTree()->AddFile("other", "swapped in");
        ASSERT_TRUE(Exchange("other", "a.bak"));
      }
    });
  } else {
    tree_.AddFile("other", "swapped in");
    ASSERT_TRUE(Exchange("other", "a.bak"));
  }
  EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosFileNotFound);
  EXPECT_EQ(Steps(), c.steps);
  EXPECT_EQ(tree_.Contents("a.bak"), "swapped in");
  EXPECT_EQ(tree_.Contents("other"), "listed");
  EXPECT_TRUE(PrivateNames("").empty());
  EXPECT_TRUE(Listing("xdg/Trash/files").empty());
  EXPECT_TRUE(Listing("xdg/Trash/info").empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, SwappedBeforeTheRenameTest,
                         ::testing::Values(SwappedCase{"Erase", false, {}},
                                           SwappedCase{"Trash", true, {"T0", "T1", "T2"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The private name drawn is taken: another is drawn, and what has the name
// is never replaced, also where the rename's flag is refused.
std::vector<std::uint64_t>& Draws() {
  static std::vector<std::uint64_t> draws;
  return draws;
}

std::uint64_t NextDraw() {
  static const std::uint64_t bits[] = {0x1111, 0x1111, 0xfedcba9876543210u};
  const std::size_t n = Draws().size();
  Draws().push_back(bits[n < 3 ? n : 2]);
  return Draws().back();
}

class TakenPrivateNameTest : public RemovalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TakenPrivateNameTest, DrawsAnotherAndReplacesNothing) {
  tree_.AddFile("a.bak", "listed");
  tree_.AddFile(".kolv-0000000000001111", "another run's");
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  Draws().clear();
  RemovalSeam seam;
  seam.Random = NextDraw;
  seam.RefuseFlag = GetParam();
  SetRemovalSeam(seam);
  EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosOk);
  EXPECT_FALSE(tree_.Exists("a.bak"));
  EXPECT_EQ(Draws().size(), 3u);
  EXPECT_EQ(tree_.Contents(".kolv-0000000000001111"), "another run's");
  EXPECT_EQ(PrivateNames(""), std::set<std::string>{".kolv-0000000000001111"});
}

INSTANTIATE_TEST_SUITE_P(Flag, TakenPrivateNameTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Refused" : "Kept"); });

// A file system that cannot rename keeps the file: never unlinked unchecked.
// Into the trash without the rename's flag and without links, the file
// cannot go back under its name either, and is said to be where it is.
struct RefusedCase {
  const char* name;
  bool trash;
  bool refuseFlag;
  bool refuseRename;
  bool refuseLink;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RenameRefusedTest : public RemovalTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RenameRefusedTest, KeepsTheFile) {
  const RefusedCase& c = GetParam();
  tree_.AddFile("a.bak", "listed");
  SetTrash(c.trash);
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  RemovalSeam seam;
  seam.RefuseFlag = c.refuseFlag;
  seam.RefuseRename = c.refuseRename;
  seam.RefuseLink = c.refuseLink;
  SetRemovalSeam(seam);
  EXPECT_EQ(files_->Erase("D:\\A.BAK"), DosAccessDenied);
  EXPECT_TRUE(Listing("xdg/Trash/files").empty());
  EXPECT_TRUE(Listing("xdg/Trash/info").empty());
  if (!c.trash) {
    EXPECT_EQ(tree_.Contents("a.bak"), "listed");
    EXPECT_TRUE(PrivateNames("").empty());
    EXPECT_EQ(files_->EraseErrorWords(), "cannot remove safely: Function not implemented");
    return;
  }
  const std::set<std::string> kept = PrivateNames("");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(tree_.Contents(*kept.begin()), "listed");
  EXPECT_EQ(files_->EraseErrorWords(), "cannot link it into '" + tree_.Path("xdg/Trash") +
                                           "': Operation not permitted; it is left as '" +
                                           tree_.Path(*kept.begin()) + "'");
}

INSTANTIATE_TEST_SUITE_P(Hosts, RenameRefusedTest,
                         ::testing::Values(RefusedCase{"NoRename", false, false, true, false},
                                           RefusedCase{"NoRenameNorFlag", false, true, true, false},
                                           RefusedCase{"TrashWithoutFlagNorLinks", true, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the file system keeps no birth times (ext2 of 128-byte inodes), the
// entry is held by a descriptor checked before the rename: the listed file
// goes although its change time moved after the check (as a rename moves
// it: here made certain, its stamp counting whole seconds), and one swapped
// in after the check stays.
struct NoBirthCase {
  const char* name;
  bool swap;
  RemovalStep at;  // where the swap comes
  int code;
};

RemovalStep& SwapAt() {
  static RemovalStep step = RemovalStep::Checked;
  return step;
}

void PrintTo(const NoBirthCase& c, std::ostream* out) { *out << c.name; }

class NoBirthTimeTest : public RemovalTest, public ::testing::WithParamInterface<NoBirthCase> {
 protected:
  void SetUp() override {
    RemovalTest::SetUp();
    tree_.AddDirectory("e2");
    mount_ = std::make_unique<ScopedMount>(Ext2Of{tree_.Path("e2.img")}, tree_.Path("e2"));
  }
  void TearDown() override {
    mount_.reset();
    RemovalTest::TearDown();
  }
  std::unique_ptr<ScopedMount> mount_;
};

TEST_P(NoBirthTimeTest, RemovesTheListedFileOnly) {
  const NoBirthCase& c = GetParam();
  if (!mount_->Mounted()) GTEST_SKIP() << mount_->Error();
  tree_.AddFile("e2/a.bak", "listed");
  tree_.AddFile("e2/other", "unlisted");
  struct statx st;
  ASSERT_EQ(statx(AT_FDCWD, tree_.Path("e2/a.bak").c_str(), 0, STATX_BTIME, &st), 0);
  ASSERT_EQ(st.stx_mask & STATX_BTIME, 0u) << "this ext2 keeps birth times";
  Start();
  ASSERT_EQ(Names("D:\\E2\\*.BAK", FileMask), std::vector<std::string>{"A.BAK"});
  TheTree() = &tree_;
  SwapAt() = c.at;
  RemovalSeam seam;
  if (c.swap)
    seam.Step = [](RemovalStep step, const char*) {
      if (step == SwapAt()) {
        EXPECT_TRUE(Exchange("e2/a.bak", "e2/other"));
      }
    };
  else
    seam.Step = [](RemovalStep step, const char*) {
      if (step == RemovalStep::Checked) {
        EXPECT_TRUE(MoveChangeTimeOn("e2/a.bak"));
      }
    };
  SetRemovalSeam(seam);
  EXPECT_EQ(files_->Erase("D:\\E2\\A.BAK"), c.code);
  EXPECT_EQ(ByContent("e2").count("listed"), c.swap ? 1u : 0u);
  EXPECT_EQ(ByContent("e2").count("unlisted"), 1u);
  EXPECT_TRUE(PrivateNames("e2").empty());
}

INSTANTIATE_TEST_SUITE_P(Ext2, NoBirthTimeTest,
                         ::testing::Values(NoBirthCase{"Listed", false, RemovalStep::Checked, DosOk},
                                           NoBirthCase{"SwappedBeforeItIsHeld", true, RemovalStep::Looked,
                                                       DosFileNotFound},
                                           NoBirthCase{"SwappedOnceItIsHeld", true, RemovalStep::Checked,
                                                       DosFileNotFound}),
                         [](const auto& info) { return std::string(info.param.name); });

// On overlayfs a rename copies a lower file up whole: the file there is
// checked and unlinked under its name, never renamed, so the upper layer
// gets only the whiteout that hides it.
TEST_F(RemovalTest, AnOverlayFileIsUnlinkedNeverCopiedUp) {
  tree_.AddFile("lower/a.bak", std::string(1 << 16, 'x'));
  tree_.AddFile("lower/b.bak", "made again");
  for (const char* dir : {"upper", "work", "ovl"}) tree_.AddDirectory(dir);
  ScopedMount overlay(OverlayOf{tree_.Path("lower"), tree_.Path("upper"), tree_.Path("work")}, tree_.Path("ovl"));
  if (!overlay.Mounted()) GTEST_SKIP() << "cannot mount an overlay here (needs root): " << overlay.Error();
  Start();
  ASSERT_EQ(Names("D:\\OVL\\*.BAK", FileMask), (std::vector<std::string>{"A.BAK", "B.BAK"}));
  tree_.Remove("ovl/b.bak");
  tree_.AddFile("ovl/b.bak", "another");
  Steps().clear();
  RemovalSeam seam;
  seam.Step = RecordStep;
  SetRemovalSeam(seam);
  EXPECT_EQ(files_->Erase("D:\\OVL\\A.BAK"), DosOk);
  EXPECT_EQ(files_->Erase("D:\\OVL\\B.BAK"), DosFileNotFound);
  EXPECT_TRUE(Steps().empty());
  EXPECT_FALSE(tree_.Exists("ovl/a.bak"));
  EXPECT_EQ(tree_.Contents("ovl/b.bak"), "another");
  EXPECT_TRUE(tree_.Exists("lower/a.bak"));
  EXPECT_EQ(Listing("upper"), (std::set<std::string>{"a.bak", "b.bak"}));
  struct stat st{};
  ASSERT_EQ(lstat(tree_.Path("upper/a.bak").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(0, 0)) << "a whiteout, not the file copied up";
}

}  // namespace
}  // namespace kolv
