// Directories the search cannot read, on the in-memory drives: said in the
// list as a line of their own after the path-too-long one (a list line the
// paging counts), the first row under the title with /N and /I, the row
// after the search rows with an empty list; named in the record before the
// listed block; counted once each in the closing lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/outcome.h"
#include "support/in_process.h"
#include "support/work_window.h"
#include "verify_fixture.h"

namespace kolv {
namespace {

std::string UnreadRecord(const VerifyDrives& drives, const std::string& path) {
  return "kolv: not searched: '" + drives.RecordedPath(path) + "': Permission denied\n";
}

// The work window at the last wait, to its last row that is not blank.
std::vector<std::string> Shown(const KolvResult& result) {
  std::vector<std::string> rows = WorkRows(result.waits.back());
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(UnreadableDirectory, IsSaidInTheListRecordedAndCounted) {
  VerifyDrives drives(Backend::Memory);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\LOCKED\\B.BAK");
  drives.AddFile("D:\\WORK\\OPEN\\SHUT\\C.BAK");
  drives.MakeUnreadable("D:\\WORK\\LOCKED");
  drives.MakeUnreadable("D:\\WORK\\OPEN\\SHUT");
  KolvResult result = RunOn(drives, "*.BAK /S", "n");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(Shown(result),
            (std::vector<std::string>{"D:\\WORK\\", "   A.BAK", "Not searched, access denied: 2 directories",
                                      "", "Delete these files? [Y/N]"}));
  EXPECT_EQ(result.record, UnreadRecord(drives, "D:\\WORK\\LOCKED") +
                               UnreadRecord(drives, "D:\\WORK\\OPEN\\SHUT") +
                               "kolv: listed 1 file\n'" + drives.RecordedPath("D:\\WORK\\A.BAK") + "'\n");
  EXPECT_EQ(result.closingLines, "kolv: no files deleted\nkolv: not searched, access denied: 2 directories\n");
  EXPECT_TRUE(drives.Exists("D:\\WORK\\A.BAK"));
}

// Both causes: the path-too-long line first, each a list line, and the
// closing lines in the same order.
TEST(UnreadableDirectory, ComesAfterThePathTooLongLine) {
  VerifyDrives drives(Backend::Memory);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\LOCKED\\B.BAK");
  drives.MakeUnreadable("D:\\WORK\\LOCKED");
  std::string deep = "D:\\WORK\\";
  while (deep.size() + 9 < 251) deep += "DIR12345\\";
  deep += std::string(251 - deep.size(), 'D');
  drives.AddFile(deep + "\\F.BAK");
  KolvResult result = RunOn(drives, "*.BAK /S", "n");
  ASSERT_FALSE(result.waits.empty());
  EXPECT_EQ(Shown(result),
            (std::vector<std::string>{"D:\\WORK\\", "   A.BAK", "Not searched, path too long: 1 directory",
                                      "Not searched, access denied: 1 directory", "",
                                      "Delete these files? [Y/N]"}))
      << result.waits.back();
  EXPECT_EQ(result.closingLines,
            "kolv: no files deleted\nkolv: not searched, path too long: 1 directory\n"
            "kolv: not searched, access denied: 1 directory\n");
}

// A list line: as the 13th it takes the page's last row, the pause after it.
TEST(UnreadableDirectory, ItsLineCountsForThePaging) {
  VerifyDrives drives(Backend::Memory);
  for (int i = 1; i <= 11; ++i) drives.AddFile("D:\\WORK\\F" + std::to_string(10 + i) + ".BAK");
  drives.AddDirectory("D:\\WORK\\LOCKED");
  drives.MakeUnreadable("D:\\WORK\\LOCKED");
  KolvResult result = RunOn(drives, "*.BAK /S", " n");
  ASSERT_EQ(result.waits.size(), 2u);
  const std::vector<std::string> page = WorkRows(result.waits[0]);
  EXPECT_EQ(page[12], "Not searched, access denied: 1 directory");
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
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class UnreadableInEachMode : public ::testing::TestWithParam<ModeCase> {};

// With /N and /I the line is the first row under the title.
TEST_P(UnreadableInEachMode, IsTheFirstRowUnderTheTitle) {
  const ModeCase& c = GetParam();
  VerifyDrives drives(Backend::Memory);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\LOCKED\\B.BAK");
  drives.MakeUnreadable("D:\\WORK\\LOCKED");
  std::vector<std::string> rows;
  drives.BeforeFirstErase([&rows] { rows = WorkRows(Screen()); });
  KolvResult result = RunOn(drives, c.tail, c.keys);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(rows, Rows(c.rows));
  EXPECT_EQ(result.closingLines, "kolv: deleted 1 file\nkolv: not searched, access denied: 1 directory\n");
  EXPECT_EQ(result.record.rfind(UnreadRecord(drives, "D:\\WORK\\LOCKED"), 0), 0u) << result.record;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, UnreadableInEachMode,
    ::testing::Values(ModeCase{"no_verify", "*.BAK /S /N", "",
                               {"Not searched, access denied: 1 directory", "D:\\WORK\\", "   A.BAK"}},
                      ModeCase{"individual", "*.BAK /S /I", "y",
                               {"Not searched, access denied: 1 directory", "D:\\WORK\\",
                                "   A.BAK        - Delete? [Y/N/Q] Y"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A start directory that cannot be read, named by two filespecs and
// met by both the file and the subdirectory search: its row for each, then
// the line, one record line, one directory.
TEST(UnreadableDirectory, AsTheStartDirectoryWithAnEmptyList) {
  VerifyDrives drives(Backend::Memory);
  drives.AddFile("D:\\WORK\\LOCKED\\B.BAK");
  drives.MakeUnreadable("D:\\WORK\\LOCKED");
  KolvResult result = RunOn(drives, "LOCKED\\*.BAK LOCKED\\*.TMP /S", "x");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(Shown(result), (std::vector<std::string>{"D:\\WORK\\LOCKED\\", "D:\\WORK\\LOCKED\\",
                                                           "Not searched, access denied: 1 directory", "",
                                                           "No files found ... Press any key"}))
      << result.waits.back();
  EXPECT_EQ(result.record, UnreadRecord(drives, "D:\\WORK\\LOCKED"));
  EXPECT_EQ(result.closingLines, "kolv: no files found\nkolv: not searched, access denied: 1 directory\n");
  EXPECT_EQ(Outcome().Unreadable, 1u);
}

}  // namespace
}  // namespace kolv
