// The host name beside every tail name, on real host directories: in the
// list and the deletion pass from column 18, in the per-file question from
// column 38 with the cursor back on the answer column, beside a directory
// whose path holds a tail-named component; names that are 8.3 names of
// their own show alone. The in-memory drives have no host names: their
// screens are those of every other suite.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/cell_screen.h"
#include "support/in_process.h"
#include "support/screen_dump.h"
#include "support/work_window.h"
#include "verify_fixture.h"

namespace kolv {
namespace {

// A name too long for `cells`: its start and its last 12 with '»' (AFh,
// dumped as "{AF}") between.
std::string Cut(const std::string& name, std::size_t cells) {
  if (name.size() <= cells) return name;
  return name.substr(0, cells - 13) + "{AF}" + name.substr(name.size() - 12);
}

const std::string LongV1 = "report-2024-final-version-of-the-quarterly-figures-v1.bak";
const std::string LongV2 = "report-2024-final-version-of-the-quarterly-figures-v2.bak";

class HostNames : public ::testing::Test {
 protected:
  HostNames() : drives(Backend::Host) {}
  void AddFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) drives.Tree().AddFile("WORK/" + name);
  }
  VerifyDrives drives;
};

// Host name bytes order: upper case first. Readme.bak, Tilde~1.bak and
// a.bak are 8.3 names of their own; the others stand beside their tail names.
TEST_F(HostNames, StandBesideTheirTailNamesInTheList) {
  AddFiles({"Readme.bak", "Tilde~1.bak", "a.bak", "meeting agenda.bak", "meeting notes.bak", LongV1, LongV2,
            "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.bak", "cafe\xCC\x81.bak", "ctl\x01.bak",
            "na\xFFve.bak", "smile\xE2\x98\xBA.bak"});
  // 14 lines: the pause comes before the empty one.
  KolvResult result = RunOn(drives, "*.BAK", " n");
  ASSERT_EQ(result.waits.size(), 2u);
  const std::vector<std::string> rows = WorkRows(result.waits[0]);
  const std::vector<std::string> expected = {
      "D:\\WORK\\",
      "   README.BAK",
      "   TILDE~1.BAK",
      "   A.BAK",
      "   CAFE__~1.BAK  cafe?.bak",
      "   CTL_~1.BAK    ctl?.bak",
      "   MEETIN~1.BAK  meeting agenda.bak",
      "   MEETIN~2.BAK  meeting notes.bak",
      "   NA_VE~1.BAK   na?ve.bak",
      "   REPORT~1.BAK  " + Cut(LongV1, 51),
      "   REPORT~2.BAK  " + Cut(LongV2, 51),
      "   SMILE_~1.BAK  smile?.bak",
      "   ______~1.BAK  ?????.bak",
      "More ... Press any key"};
  EXPECT_EQ(rows, expected);
  // Cut, the two long names still differ where they differ.
  EXPECT_NE(rows[9].substr(17), rows[10].substr(17));
  EXPECT_EQ(rows[9].size(), 17u + 50u + 4u) << "51 cells, '»' among them";
}

// The cells left from column 18 to the last before the window's last column
// hold a host name whole; one more cuts it. A directory of 68 characters is
// shown whole, one of 69 keeps its last 67 after '«' (AEh).
TEST_F(HostNames, NamesAndPathsThatJustFitStandWhole) {
  const std::string fits = std::string(47, 'n') + ".bak";
  const std::string over = std::string(48, 'n') + ".bak";
  const std::string deep = "AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/";
  AddFiles({fits, over, deep + "BBBBB/X.BAK", deep + "BBBBBB/Y.BAK"});
  KolvResult result = RunOn(drives, "*.BAK /S", "n");
  ASSERT_EQ(result.waits.size(), 1u);
  const std::string path68 = "D:\\WORK\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\BBBBB\\";
  const std::string path69 = "D:\\WORK\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\BBBBBB\\";
  ASSERT_EQ(path68.size(), 68u);
  const std::vector<std::string> expected = {
      "D:\\WORK\\",
      "   NNNNNN~1.BAK  " + fits,
      "   NNNNNN~2.BAK  " + Cut(over, 51),
      path68,
      "   X.BAK",
      "{AE}" + path69.substr(2),
      "   Y.BAK",
      "",
      "Delete these files? [Y/N]"};
  EXPECT_EQ(WorkRows(result.waits[0]), Rows(expected));
}

// The host name is part of its line: in the window's text colours, and no
// cell of it reaches the last inside column.
TEST_F(HostNames, IsWrittenInTheTextColoursAndStopsBeforeTheLastColumn) {
  AddFiles({LongV1});
  std::vector<std::uint8_t> chars, attrs;
  drives.BeforeFirstErase([&] {
    // The file's row: inside row 2 (screen row 7); inside column 1 is screen
    // column 6.
    for (int column = 6; column <= 74; ++column) {
      chars.push_back(CharAt(Screen(), column, 7));
      attrs.push_back(AttrAt(Screen(), column, 7));
    }
  });
  RunOn(drives, "*.BAK /N", "");
  ASSERT_EQ(chars.size(), 69u);
  EXPECT_EQ(chars[17], 'r') << "the host name from column 18";
  EXPECT_EQ(chars[67], 'k') << "its last cell in column 68";
  EXPECT_EQ(chars[68], ' ') << "column 69 stays blank";
  for (std::size_t i = 0; i < attrs.size(); ++i) EXPECT_EQ(attrs[i], attrs[0]) << i;
  EXPECT_EQ(attrs[0], 0x1F);
}

// A directory whose path holds a tail name: its host spelling from that
// component on, where 16 cells are left before the last column (cut to
// them); the DOS path alone where fewer are left.
TEST_F(HostNames, BesideADirectoryRowIsItsHostSpellingWhereThereIsRoom) {
  const std::string longer = "A very long directory name indeed, longer still";
  AddFiles({"project-v1/src/x.bak", longer + "/sub/y.bak",
            "plain/deep directory/aaaaaaaa/bbbbbbbb/cccccccc/z.bak",
            "plain/deep directory/aaaaaaaa/bbbbbbbb/cccccccc/d/w.bak"});
  KolvResult result = RunOn(drives, "*.BAK /S", "n");
  ASSERT_EQ(result.waits.size(), 1u);
  const std::vector<std::string> rows = WorkRows(result.waits[0]);
  // 21 characters of path leave 45 cells for the spelling.
  const std::vector<std::string> expected = {
      "D:\\WORK\\AVERYL~1\\SUB\\  " + Cut(longer + "/sub/", 45),
      "   Y.BAK",
      // 50 characters leave 16 cells, 52 leave 14.
      "D:\\WORK\\PLAIN\\DEEPDI~1\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\  dee{AF}bb/cccccccc/",
      "   Z.BAK",
      "D:\\WORK\\PLAIN\\DEEPDI~1\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\D\\",
      "   W.BAK",
      "D:\\WORK\\PROJEC~1\\SRC\\  project-v1/src/",
      "   X.BAK",
      "",
      "Delete these files? [Y/N]"};
  EXPECT_EQ(rows, Rows(expected));
}

// The question's host name from column 38, on the screen before the key is
// read, the cursor back on the answer column (35); the answer lands there.
TEST_F(HostNames, InTheQuestionStandAfterTheAnswerColumn) {
  AddFiles({"meeting agenda.bak", "meeting notes.bak", "a.bak"});
  KolvResult result = RunOn(drives, "*.BAK /I", "nyn");
  ASSERT_EQ(result.waits.size(), 3u);
  EXPECT_EQ(WorkRows(result.waits[0])[1], "   A.BAK        - Delete? [Y/N/Q]");
  const std::string agenda = "   MEETIN~1.BAK - Delete? [Y/N/Q]    meeting agenda.bak";
  EXPECT_EQ(WorkRows(result.waits[1])[2], agenda);
  EXPECT_EQ(WorkRows(result.waits[2])[2], agenda.substr(0, 34) + "Y  meeting agenda.bak");
  EXPECT_EQ(WorkRows(result.waits[2])[3], "   MEETIN~2.BAK - Delete? [Y/N/Q]    meeting notes.bak");
  // Inside column 35 of each question's row (the first inside cell is
  // screen column 6, row 6).
  for (std::size_t wait = 0; wait < 3; ++wait)
    EXPECT_EQ(result.waitCursors[wait], (std::pair<int, int>{6 + 34, 6 + 1 + static_cast<int>(wait)}))
        << wait;
  EXPECT_FALSE(drives.Tree().Exists("WORK/meeting agenda.bak"));
  EXPECT_TRUE(drives.Tree().Exists("WORK/meeting notes.bak"));
}

// The deletion pass writes each file's line as the list does, host name
// and all, before the file goes.
TEST_F(HostNames, StandInTheDeletionPassAsInTheList) {
  AddFiles({"meeting agenda.bak", "meeting notes.bak"});
  std::vector<std::vector<std::string>> atErase;
  drives.BeforeFirstErase([&atErase] { atErase.push_back(WorkRows(Screen())); });
  KolvResult result = RunOn(drives, "*.BAK /N", "");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(atErase.size(), 1u);
  EXPECT_EQ(atErase[0], Rows({"D:\\WORK\\", "   MEETIN~1.BAK  meeting agenda.bak"}));
  EXPECT_FALSE(drives.Tree().Exists("WORK/meeting agenda.bak"));
  EXPECT_FALSE(drives.Tree().Exists("WORK/meeting notes.bak"));
}

}  // namespace
}  // namespace kolv
