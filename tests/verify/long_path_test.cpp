// Trees deeper than DOS's 64 characters, on both backends: listed whole and
// deleted exactly under their whole names, long rows cut to their end so that
// no row wraps, and the directory whose search texts pass 255 characters
// left out, said on the screen in each mode, named in the record and counted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <tuple>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/outcome.h"
#include "support/in_process.h"
#include "support/work_window.h"
#include "verify_fixture.h"

namespace kolv {
namespace {

// D:\WORK\ and `levels` directories of 9 characters each below it.
std::string Level(int levels) {
  std::string dir = "D:\\WORK\\";
  for (int i = 1; i <= levels; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "DIR%05d\\", i);
    dir += name;
  }
  return dir;
}

// Level 26 is 242 characters: with "*.BAK" 247. Level 27, 251 characters,
// would be 256 with it: never entered.
constexpr int DeepestSearched = 26;
const std::string LeftOut = Level(DeepestSearched + 1);

// The record's line for the directory left out.
std::string NotSearchedRecord(const VerifyDrives& drives) {
  return "kolv: not searched: '" + drives.RecordedPath(LeftOut.substr(0, LeftOut.size() - 1)) +
         "': path too long\n";
}

// Every row of every screen the run waited at.
std::vector<std::string> AllRows(const KolvResult& result) {
  std::vector<std::string> rows;
  for (const std::string& wait : result.waits)
    for (const std::string& row : WorkRows(wait)) rows.push_back(row);
  return rows;
}

// Cells of a row as dumped: "{XX}" is one.
std::size_t CellCount(const std::string& row) {
  std::size_t cells = 0;
  for (std::size_t at = 0; at < row.size(); ++at, ++cells)
    if (row[at] == '{' && at + 3 < row.size() && row[at + 3] == '}') at += 3;
  return cells;
}

class LongTree : public ::testing::TestWithParam<Backend> {};

// A .BAK at every level to 12 (116 characters): every file listed under its
// directory, the long ones cut to '«' and their last 67, no row reaching the
// last column, and each file deleted under its whole name.
TEST_P(LongTree, PastSixtyFourIsListedWholeAndDeletedExactly) {
  VerifyDrives drives(GetParam());
  std::vector<std::string> files;
  for (int level = 0; level <= 12; ++level) {
    files.push_back(Level(level) + "F.BAK");
    drives.AddFile(files.back());
  }
  drives.AddFile(Level(12) + "KEEP.TXT");
  // 27 list lines: pauses after 13 and 26.
  KolvResult result = RunOn(drives, "*.BAK /S", "  y");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  ASSERT_EQ(result.waits.size(), 3u);

  const std::vector<std::string> rows = AllRows(result);
  for (int level = 0; level <= 12; ++level) {
    const std::string shown = ListLinePath(Level(level));
    EXPECT_NE(std::find(rows.begin(), rows.end(), shown), rows.end()) << shown;
    if (Level(level).size() >= 69) {
      EXPECT_EQ(CellCount(shown), 68u) << shown;
    }
  }
  for (const std::string& row : rows) EXPECT_LE(CellCount(row), 68u) << row;

  for (const std::string& file : files) EXPECT_FALSE(drives.Exists(file)) << file;
  EXPECT_TRUE(drives.Exists(Level(12) + "KEEP.TXT"));
  ASSERT_EQ(drives.Erases().size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(drives.Erases()[i], files[i] + " 0");
  EXPECT_EQ(Outcome().NotSearched, 0u);
}

// Files at every level to 28: the 26 levels that fit are listed and
// deleted, level 27 is left out (and 28 below it never seen), counted once,
// named in the record before the listed block, and said in the list as its
// last line before the closing empty one.
TEST_P(LongTree, PastTwoFiftyFiveIsLeftOutSaidAndCounted) {
  VerifyDrives drives(GetParam());
  for (int level = 0; level <= DeepestSearched + 2; ++level) drives.AddFile(Level(level) + "F.BAK");
  // 54 lines of directories and files, the not-searched line and the empty
  // one: pauses after 13, 26, 39 and 52.
  KolvResult result = RunOn(drives, "*.BAK /S", "    y");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  ASSERT_EQ(result.waits.size(), 5u);
  const std::vector<std::string> last = WorkRows(result.waits.back());
  EXPECT_EQ(std::vector<std::string>(last.end() - 4, last.end()),
            (std::vector<std::string>{"   F.BAK", "Not searched, path too long: 1 directory", "",
                                      "Delete these files? [Y/N]"}));

  for (int level = 0; level <= DeepestSearched; ++level)
    EXPECT_FALSE(drives.Exists(Level(level) + "F.BAK")) << level;
  EXPECT_TRUE(drives.Exists(Level(DeepestSearched + 1) + "F.BAK"));
  EXPECT_TRUE(drives.Exists(Level(DeepestSearched + 2) + "F.BAK"));
  EXPECT_EQ(Outcome().NotSearched, 1u);
  EXPECT_EQ(result.record.rfind(NotSearchedRecord(drives) + "kolv: listed 27 files\n", 0), 0u)
      << result.record;
}

// The not-searched line is a list line: as the 13th it takes the page's
// last row and the pause comes after it.
TEST_P(LongTree, TheNotSearchedLineCountsForThePaging) {
  VerifyDrives drives(GetParam());
  for (int i = 1; i <= 11; ++i) drives.AddFile("D:\\WORK\\F" + std::to_string(10 + i) + ".BAK");
  drives.AddDirectory(LeftOut.substr(0, LeftOut.size() - 1));
  KolvResult result = RunOn(drives, "*.BAK /S", " n");
  ASSERT_EQ(result.waits.size(), 2u);
  const std::vector<std::string> page = WorkRows(result.waits[0]);
  EXPECT_EQ(page[12], "Not searched, path too long: 1 directory");
  EXPECT_EQ(page[13], "More ... Press any key");
  const std::vector<std::string> question = WorkRows(result.waits[1]);
  EXPECT_EQ(question[12], "");
  EXPECT_EQ(question[13], "Delete these files? [Y/N]");
}

struct ModeCase {
  const char* name;
  const char* tail;
  const char* keys;
  std::vector<std::string> rows;  // the work window's first rows at the first Erase
  std::vector<std::string> erased;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

const ModeCase ModeCases[] = {
    {"no_verify", "*.BAK /S /N", "",
     {"Not searched, path too long: 2 directories", "D:\\WORK\\", "   A.BAK"},
     {"D:\\WORK\\A.BAK", "D:\\WORK\\B.BAK"}},
    {"individual", "*.BAK /S /I", "yn",
     {"Not searched, path too long: 2 directories", "D:\\WORK\\",
      "   A.BAK        - Delete? [Y/N/Q] Y"},
     {"D:\\WORK\\A.BAK"}},
};

class LeftOutInEachMode : public ::testing::TestWithParam<std::tuple<Backend, ModeCase>> {};

// With /N and with /I the line is the first row under the title, before the
// first directory heading; the record names both directories.
TEST_P(LeftOutInEachMode, IsTheFirstRowUnderTheTitle) {
  const auto& [backend, c] = GetParam();
  VerifyDrives drives(backend);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\B.BAK");
  const std::string other = Level(DeepestSearched) + "OTHER123";
  drives.AddFile(LeftOut + "C.BAK");
  drives.AddFile(other + "\\D.BAK");
  std::vector<std::string> rows;
  drives.BeforeFirstErase([&rows] { rows = WorkRows(Screen()); });
  KolvResult result = RunOn(drives, c.tail, c.keys);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(rows, Rows(c.rows));
  std::vector<std::string> erased;
  for (const std::string& erase : drives.Erases()) erased.push_back(erase.substr(0, erase.size() - 2));
  EXPECT_EQ(erased, c.erased);
  EXPECT_EQ(Outcome().NotSearched, 2u);
  EXPECT_NE(result.record.find(NotSearchedRecord(drives)), std::string::npos) << result.record;
  EXPECT_NE(result.record.find("kolv: not searched: '" + drives.RecordedPath(other) + "'"),
            std::string::npos)
      << result.record;
}

INSTANTIATE_TEST_SUITE_P(Modes, LeftOutInEachMode, OnBothBackends(ModeCases), BackendCaseName());

// Nothing found where everything was searched that could be: the line is
// the row after the search rows, before the empty row and the pause.
TEST_P(LongTree, WithAnEmptyListIsTheRowAfterTheSearchRows) {
  VerifyDrives drives(GetParam());
  drives.AddFile(LeftOut + "F.BAK");
  KolvResult result = RunOn(drives, "*.BAK /S", "x");
  ASSERT_EQ(result.waits.size(), 1u);
  const std::vector<std::string> rows = WorkRows(result.waits[0]);
  EXPECT_EQ(std::vector<std::string>(rows.end() - 4, rows.end()),
            (std::vector<std::string>{SearchRowPath(Level(DeepestSearched)),
                                      "Not searched, path too long: 1 directory", "",
                                      "No files found ... Press any key"}));
  EXPECT_EQ(Outcome().NotSearched, 1u);
  EXPECT_EQ(result.record, NotSearchedRecord(drives));
}

INSTANTIATE_TEST_SUITE_P(Backends, LongTree, ::testing::Values(Backend::Memory, Backend::Host),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return std::string(BackendName(info.param));
                         });

}  // namespace
}  // namespace kolv
