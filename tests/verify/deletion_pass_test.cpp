// The deletion pass and the full names it erases: what the window shows, that
// it never waits, and what a vanished, a refused and a twice-listed file do,
// in each mode that deletes.

#include "verify/deletion_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/cell_screen.h"
#include "platform/virtual/virtual_drives.h"
#include "platform/virtual/virtual_screen.h"
#include "screen/screen_layout.h"
#include "search/file_list.h"
#include "support/in_process.h"
#include "support/screen_dump.h"
#include "verify_fixture.h"

namespace kolv {
namespace {

// The pass called on its own, on a list made by hand.
class DeletionPass : public ::testing::Test {
 protected:
  void SetUp() override {
    files.AddDrive('D');
    StartTestPlatform(1 << 20, "", &files, &keys);
    OpenScreen(list);
  }
  void TearDown() override { CloseScreen(list); }

  // A directory of the list and its files, each also made on the drive.
  void Add(const std::string& dir, const std::vector<std::string>& names) {
    char path[PathSize];
    CopyText(path, sizeof path, dir.c_str(), dir.size());
    AddDirectory(list, path);
    for (const std::string& name : names) {
      SearchRecord rec{};
      CopyText(rec.Name, sizeof rec.Name, name.c_str(), name.size());
      AddFile(list.LastDir->Files, rec);
      files.AddFile(dir + name);
    }
  }

  VirtualDrives files;
  ScriptedKeys keys{"x"};
  FileList list;
};

TEST_F(DeletionPass, ShowsEachLineAndErasesItsFile) {
  Add("D:\\", {"A.TXT"});
  DeleteFiles(list);
  EXPECT_EQ(DumpScreen(Screen()), ScreenText(R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌ Deleting ... ───────────────────────────────────────────────────────┐
     │D:\                                                                  │
     │   A.TXT                                                             │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     └─────────────────────────────────────────────────────────────────────┘




)"));
  EXPECT_EQ(files.Erased(), std::vector<std::string>{"D:\\A.TXT"});
  EXPECT_EQ(Screen().CursorColumn, 6);
  EXPECT_EQ(Screen().CursorRow, 8);
  EXPECT_EQ(keys.Unread(), 1u) << "no key is read";
}

TEST_F(DeletionPass, ScrollsPastTheLastRowWithoutWaiting) {
  std::vector<std::string> names, expected;
  for (int i = 1; i <= 20; ++i) names.push_back(std::string(i < 10 ? "F0" : "F") +
                                                std::to_string(i) + ".TXT");
  Add("D:\\WORK\\", names);
  DeleteFiles(list);
  // 21 lines, each with its line end: the last 13 above an empty last row.
  for (int i = 8; i <= 20; ++i) expected.push_back("   " + names[i - 1]);
  expected.push_back("");
  EXPECT_EQ(WorkRows(DumpScreen(Screen())), expected);
  EXPECT_EQ(files.Erased().size(), 20u);
  EXPECT_EQ(files.Erased().back(), "D:\\WORK\\F20.TXT");
  EXPECT_EQ(keys.Unread(), 1u) << "no key is read";
}

struct JoinCase {
  std::string path;
  const char* name;
  std::string full;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.path << '+' << c.name; }

class JoinFullNameTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinFullNameTest, JoinsWithoutASeparatorAndNeverCuts) {
  const JoinCase& c = GetParam();
  char path[PathSize];
  CopyText(path, sizeof path, c.path.data(), c.path.size());
  char name[NameSize];
  CopyText(name, sizeof name, c.name, TextLength(c.name, sizeof name));
  char full[FullNameSize];
  JoinFullName(path, name, full);
  EXPECT_EQ(std::string(full, TextLength(full)), c.full);
}

// A path of 254 and of 255 characters (the latter fills its array, unterminated).
const std::string Path254 = "D:\\" + std::string(250, 'A') + "\\";
const std::string Path255 = "D:\\" + std::string(251, 'B') + "\\";

INSTANTIATE_TEST_SUITE_P(
    Names, JoinFullNameTest,
    ::testing::Values(JoinCase{"D:\\", "A.TXT", "D:\\A.TXT"},
                      JoinCase{"D:\\DOCS\\", "OLD.TXT", "D:\\DOCS\\OLD.TXT"},
                      JoinCase{"D:\\DOCS\\OLD\\", "ABCDEFGH.TXT", "D:\\DOCS\\OLD\\ABCDEFGH.TXT"},
                      JoinCase{Path254, "ABCDEFGH.TXT", Path254 + "ABCDEFGH.TXT"},
                      JoinCase{Path255, "ABCDEFGH.TXT", Path255 + "ABCDEFGH.TXT"}));

// The modes that delete, with the keys that get them there.
struct DeletingMode {
  const char* name;
  const char* switches;
  const char* keys;
  std::size_t unreadAtRefusal;  // keys left when the second of three files is refused
};

void PrintTo(const DeletingMode& m, std::ostream* os) { *os << m.name; }

const DeletingMode DeletingModes[] = {
    {"no_verify", "/N", "", 0},
    {"list", "", "y", 0},
    {"individual", "/I", "yyy", 1},
};

class DeletingRun : public ::testing::TestWithParam<std::tuple<Backend, DeletingMode>> {
 protected:
  KolvResult Run(VerifyDrives& drives, const std::string& words) {
    const DeletingMode& mode = std::get<1>(GetParam());
    return RunOn(drives, words + " " + mode.switches, mode.keys);
  }
};

// Someone else deletes B.BAK after the search: its line is shown, nothing is
// reported, and the pass goes on.
TEST_P(DeletingRun, AFileThatVanishedPassesSilently) {
  VerifyDrives drives(std::get<0>(GetParam()));
  for (const char* file : {"D:\\WORK\\A.BAK", "D:\\WORK\\B.BAK", "D:\\WORK\\C.BAK"})
    drives.AddFile(file);
  drives.RemoveAtFirstErase("D:\\WORK\\B.BAK");
  KolvResult result = Run(drives, "*.BAK");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(drives.Erases(), (std::vector<std::string>{"D:\\WORK\\A.BAK 0", "D:\\WORK\\B.BAK 2",
                                                       "D:\\WORK\\C.BAK 0"}));
  EXPECT_FALSE(drives.Exists("D:\\WORK\\A.BAK"));
  EXPECT_FALSE(drives.Exists("D:\\WORK\\C.BAK"));
  EXPECT_EQ(DumpScreen(Screen()), std::string(ScreenRows, '\n')) << "closed as usual";
}

// A refused deletion in the middle of the list ends the run at that file:
// the report on standard output and at the cursor in the work window's text
// colours, exit code 1, the windows left standing.
TEST_P(DeletingRun, ARefusedFileEndsTheRunWithTheReport) {
  VerifyDrives drives(std::get<0>(GetParam()));
  for (const char* file : {"D:\\WORK\\A.BAK", "D:\\WORK\\B.BAK", "D:\\WORK\\C.BAK"})
    drives.AddFile(file);
  drives.MakeReadOnly("D:\\WORK\\B.BAK");
  KolvResult result = Run(drives, "*.BAK");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Erase : access denied (D:\\WORK\\B.BAK)\n");
  EXPECT_EQ(drives.Erases(),
            (std::vector<std::string>{"D:\\WORK\\A.BAK 0", "D:\\WORK\\B.BAK 5"}));
  EXPECT_FALSE(drives.Exists("D:\\WORK\\A.BAK"));
  EXPECT_TRUE(drives.Exists("D:\\WORK\\B.BAK"));
  EXPECT_TRUE(drives.Exists("D:\\WORK\\C.BAK"));
  EXPECT_EQ(result.unreadKeys, std::get<1>(GetParam()).unreadAtRefusal)
      << "no question after the refusal";
  const CellScreen& screen = Screen();
  EXPECT_TRUE(screen.CursorVisible);
  if (std::string(std::get<1>(GetParam()).name) == "individual") {
    // The report comes before the line end: it starts after the Y and wraps.
    EXPECT_EQ(DumpScreen(screen), ScreenText(R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌ Verify Files To Be Deleted ─────────────────────────────────────────┐
     │D:\WORK\                                                             │
     │   A.BAK        - Delete? [Y/N/Q] Y                                  │
     │   B.BAK        - Delete? [Y/N/Q] YErase : access denied (D:\WORK\B.B│
     │AK)                                                                  │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     └─────────────────────────────────────────────────────────────────────┘




)"));
    for (int column = 5 + 36; column <= 74; ++column) EXPECT_EQ(AttrAt(screen, column, 8), 0x1F);
    for (int column = 6; column < 9; ++column) EXPECT_EQ(AttrAt(screen, column, 9), 0x1F);
    EXPECT_EQ(screen.CursorColumn, 9);
    EXPECT_EQ(screen.CursorRow, 9);
  } else {
    // The failing file's line and its line end come first.
    EXPECT_EQ(DumpScreen(screen), ScreenText(R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌ Deleting ... ───────────────────────────────────────────────────────┐
     │D:\WORK\                                                             │
     │   A.BAK                                                             │
     │   B.BAK                                                             │
     │Erase : access denied (D:\WORK\B.BAK)                                │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     └─────────────────────────────────────────────────────────────────────┘




)"));
    for (int column = 6; column < 6 + 37; ++column) EXPECT_EQ(AttrAt(screen, column, 9), 0x1F);
    EXPECT_EQ(screen.CursorColumn, 6 + 37);
    EXPECT_EQ(screen.CursorRow, 9);
  }
}

// Listed twice: the first Erase deletes, the second finds no file and passes
// silently.
TEST_P(DeletingRun, AFileListedTwiceIsDeletedOnce) {
  VerifyDrives drives(std::get<0>(GetParam()));
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\B.TXT");
  KolvResult result = Run(drives, "A.BAK *.BAK");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(drives.Erases(),
            (std::vector<std::string>{"D:\\WORK\\A.BAK 0", "D:\\WORK\\A.BAK 2"}));
  EXPECT_FALSE(drives.Exists("D:\\WORK\\A.BAK"));
  EXPECT_TRUE(drives.Exists("D:\\WORK\\B.TXT"));
}

// The deepest directory a search for *.TXT enters (250 characters, 255 with
// the pattern) and a 12-character name: the file is erased under its whole
// 262-character name, never under one cut at 255.
TEST_P(DeletingRun, ALongFullNameIsErasedWhole) {
  VerifyDrives drives(std::get<0>(GetParam()));
  std::string dir = "D:\\WORK\\";
  for (int level = 1; level <= 26; ++level) dir += "DIR" + std::to_string(100000 + level).substr(1) + "\\";
  dir += "ABCDEFG\\";
  ASSERT_EQ(dir.size(), 250u);
  drives.AddFile(dir + "ABCDEFGH.TXT");
  // What the name cut at 255 characters would denote.
  drives.AddFile(dir + "ABCDE");
  KolvResult result = Run(drives, "*.TXT /S");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(drives.Erases(), std::vector<std::string>{dir + "ABCDEFGH.TXT 0"});
  EXPECT_FALSE(drives.Exists(dir + "ABCDEFGH.TXT"));
  EXPECT_TRUE(drives.Exists(dir + "ABCDE"));
}

INSTANTIATE_TEST_SUITE_P(Modes, DeletingRun, OnBothBackends(DeletingModes), BackendCaseName());

}  // namespace
}  // namespace kolv
