// A run under --dry-run, the whole program in-process: it records the list a
// declined verification records, in the same order and with the same lines
// before it, whatever the switches, and asks and deletes nothing.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver/usage.h"
#include "platform/virtual/virtual_drives.h"
#include "support/in_process.h"

namespace kolv {
namespace {

// A drive with files at its root, in the current directory and below it, a
// directory it cannot read and one too deep for a search text.
void Tree(VirtualDrives& drives) {
  drives.AddDrive('D', "\\WORK");
  drives.AddFile("D:\\ROOT.BAK");
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\T.TMP");
  drives.AddFile("D:\\WORK\\B.BAK");
  drives.AddFile("D:\\WORK\\OLD\\X.BAK");
  drives.AddFile("D:\\WORK\\LOCKED\\L.BAK");
  drives.MakeUnreadable("D:\\WORK\\LOCKED");
  std::string deep = "D:\\WORK";
  while (deep.size() < 260) deep += "\\ABCDEFGH";
  drives.AddFile(deep + "\\D.BAK");
  drives.AddFile("D:\\TMP\\Z.BAK");
}

struct DryRunCase {
  const char* name;
  const char* tail;      // with --dry-run
  const char* declined;  // the run answered N whose record the dry run's must be
};

void PrintTo(const DryRunCase& c, std::ostream* os) { *os << c.name; }

class DryRunTest : public ::testing::TestWithParam<DryRunCase> {};

TEST_P(DryRunTest, RecordsWhatADeclinedRunListsAndDeletesNothing) {
  const DryRunCase& c = GetParam();
  VirtualDrives declinedDrives;
  Tree(declinedDrives);
  const KolvResult declined = RunKolvInProcess(c.declined, &declinedDrives, "n");
  ASSERT_EQ(declined.exitCode, 0);
  ASSERT_NE(declined.record.find("kolv: listed "), std::string::npos) << declined.record;

  VirtualDrives drives;
  Tree(drives);
  KolvRun run;
  run.commandTail = c.tail;
  run.files = &drives;
  run.keys = "yyyy";
  run.dryRun = true;
  const KolvResult result = RunKolvInProcess(run);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.record, declined.record);
  EXPECT_EQ(result.waits.size(), 0u) << "no key is waited for";
  EXPECT_EQ(result.unreadKeys, 4u);
  EXPECT_EQ(drives.Erased(), std::vector<std::string>{});
  EXPECT_TRUE(drives.Exists("D:\\WORK\\A.BAK"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DryRunTest,
    ::testing::Values(DryRunCase{"here", "*.BAK", "*.BAK"},
                      DryRunCase{"below", "*.BAK /S", "*.BAK /S"},
                      DryRunCase{"whole_drive", "*.BAK /S /R", "*.BAK /S /R"},
                      DryRunCase{"listed_twice", "*.BAK A.BAK /S", "*.BAK A.BAK /S"},
                      DryRunCase{"no_verify", "*.BAK /S /N", "*.BAK /S"},
                      DryRunCase{"individual", "*.BAK /S /I", "*.BAK /S"}));

// An empty search lists 0 files after what it could not search, where a
// run with the screen says "No files found" and waits for a key.
TEST(DryRun, AnEmptySearchListsNoFiles) {
  VirtualDrives shownDrives;
  Tree(shownDrives);
  const KolvResult shown = RunKolvInProcess("*.XYZ /S", &shownDrives, "x");
  ASSERT_NE(shown.record.find("kolv: not searched: "), std::string::npos) << shown.record;

  VirtualDrives drives;
  Tree(drives);
  KolvRun run;
  run.commandTail = "*.XYZ /S";
  run.files = &drives;
  run.dryRun = true;
  const KolvResult result = RunKolvInProcess(run);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.record, shown.record + "kolv: listed 0 files\n");
  EXPECT_EQ(result.waits.size(), 0u);
}

// Where a run would show the usage screen (no filespec, /H, /?), a dry run
// writes the usage as --help does, and searches nothing.
TEST(DryRun, WritesTheUsageWhereTheScreenWouldShowIt) {
  for (const char* tail : {"", "/H", "*.BAK /?"}) {
    VirtualDrives drives;
    Tree(drives);
    KolvRun run;
    run.commandTail = tail;
    run.files = &drives;
    run.dryRun = true;
    const KolvResult result = RunKolvInProcess(run);
    EXPECT_EQ(result.exitCode, 0) << tail;
    EXPECT_EQ(result.record, UsageText()) << tail;
    EXPECT_EQ(result.waits.size(), 0u) << tail;
  }
}

}  // namespace
}  // namespace kolv
