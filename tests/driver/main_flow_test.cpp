/*
 * Drives whole runs of Kolv inside the test process, each from a command tail, a set of drives and
 * scripted keystrokes, and compares what is left behind with what is expected. RunKolvInProcess
 * hands back the exit code, the output, the screen at each key wait, the count of unread keys and
 * the closing lines. Screen() and Outcome() are read separately and hold what the latest run left,
 * so they must be looked at before the next run starts. Tables of cases cover the choice between
 * usage and search, refused and very long lines, the noted counts and the closing text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cell_screen.h"
#include "platform/outcome.h"
#include "platform/virtual/virtual_drives.h"
#include "support/file_service_doubles.h"
#include "support/in_process.h"
#include "support/screen_dump.h"
#include "support/usage_screen.h"
#include "support/work_window.h"

namespace kolv {
namespace {

bool Shows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// A command tail and whether it must lead to the usage screen; false means the run goes on to
// search.
struct DecisionCase {
  const char* tail;
  bool usage;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The quotes keep
// tails made of blanks or nothing visible in a failure message.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << '"' << c.tail << '"'; }

class UsageDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(UsageDecisionTest, TakesTheUsageOrTheRunPathAndEndsWithZero) {
  const DecisionCase& c = GetParam();
  KolvResult result = RunKolvInProcess(c.tail, nullptr, "x");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  // Must be an ASSERT: the checks below index waits[0], which would be out of bounds if the run
  // had never waited for a key.
  ASSERT_EQ(result.waits.size(), 1u) << "one keystroke ends either path";
  if (c.usage)
    EXPECT_EQ(result.waits[0], ScreenText(UsageScreen));
  else
    EXPECT_TRUE(Shows(result.waits[0], "No files found ... Press any key")) << result.waits[0];
  // Checks both directions: a run that should search must not show the usage text either.
  EXPECT_EQ(Shows(result.waits[0], "Command line usage:"), c.usage);
  // One key was scripted, so zero left means the pause really consumed it.
  EXPECT_EQ(result.unreadKeys, 0u);
}

// Blanks, tabs and commas separate words, so a tail of nothing else counts as empty and gets the
// usage. The letter after the slash decides, in either case and with anything behind it (/help,
// /Hx), and a switch may be glued to a filespec (ABC.TXT/H). Switches without a filespec, such as
// /S /N, still take the search path.
INSTANTIATE_TEST_SUITE_P(Lines, UsageDecisionTest,
                         ::testing::Values(DecisionCase{"", true}, DecisionCase{"   ", true},
                                           DecisionCase{" , \t,", true},
                                           DecisionCase{"/H", true}, DecisionCase{"/h", true},
                                           DecisionCase{"/help", true},
                                           DecisionCase{"/Hx", true},
                                           DecisionCase{"ABC.TXT/H", true},
                                           DecisionCase{"*.BAK /S /h", true},
                                           DecisionCase{"/?", true},
                                           DecisionCase{"*.BAK /S,/?", true},
                                           DecisionCase{"/S", false},
                                           DecisionCase{"/S /N", false}));

TEST(MainFlow, EndsBothPathsWithABlankScreenAndTheCursorTopLeft) {
  // The empty tail takes the usage path and /S the search path, so both ways out of the program
  // are covered.
  for (const char* tail : {"", "/S"}) {
    EXPECT_EQ(RunKolvInProcess(tail, nullptr, "x").exitCode, 0);
    const CellScreen& screen = Screen();
    // A blank row dumps as a bare line end, so an empty screen is exactly ScreenRows of them.
    EXPECT_EQ(DumpScreen(screen), std::string(ScreenRows, '\n')) << tail;
    // The dump holds text alone, so leftover window colours would pass the check above; each
    // cell's attribute is compared for that reason. 0x0F keeps the text nibble of the work
    // window's 0x1F but has background 0 in place of 1.
    for (int row = 0; row < ScreenRows; ++row)
      for (int column = 0; column < ScreenColumns; ++column)
        ASSERT_EQ(AttrAt(screen, column, row), 0x0F) << column << "," << row;
    EXPECT_TRUE(screen.CursorVisible);
    EXPECT_EQ(screen.CursorColumn, 0);
    EXPECT_EQ(screen.CursorRow, 0);
  }
}

// Drives that count every call made to them.
class CountingDrives : public NoDrives {
 public:
  int GetDir(std::uint8_t drive, char* dir, std::size_t size) override {
    // Counted before forwarding, so a call that fails is counted as well; the base class still
    // supplies the answer.
    ++calls;
    return NoDrives::GetDir(drive, dir, size);
  }
  int FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) override {
    ++calls;
    return NoDrives::FindFirst(pattern, mask, rec);
  }
  int Erase(const char* name) override {
    ++calls;
    return NoDrives::Erase(name);
  }
  int calls = 0;
};

// The default members describe the common case, a line refused as too long by the program itself.
// A case that gives just a name and a tail therefore expects that report and passes no refusal in.
struct RefusedCase {
  const char* name;
  std::string tail;
  const char* refusal = nullptr;  // the host entry's, or none
  const char* report = "Command line : too long";
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedLineTest : public ::testing::TestWithParam<RefusedCase> {};

// A line that cannot be held whole is refused with the open screen as it
// stands: no usage decision, no search, no key read.
TEST_P(RefusedLineTest, EndsWithTheReportBeforeAnythingIsSearched) {
  CountingDrives drives;
  KolvRun run;
  run.commandTail = GetParam().tail;
  run.files = &drives;
  // Ready consent for any question: if the run got as far as asking, a y would be taken and fewer
  // than 4 keys would remain unread.
  run.keys = "yyyy";
  run.commandRefusal = GetParam().refusal;
  KolvResult result = RunKolvInProcess(run);
  const std::string report = GetParam().report;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, report + "\n");
  EXPECT_TRUE(Outcome().CommandLineRefused);
  EXPECT_EQ(drives.calls, 0);
  EXPECT_TRUE(result.waits.empty());
  EXPECT_EQ(result.unreadKeys, 4u);
  const CellScreen& screen = Screen();
  // The report stands where the work window's cursor was, its first cell,
  // in the window's text colours, and nothing else is in the window.
  EXPECT_EQ(WorkRows(screen), Rows({report}));
  EXPECT_EQ(screen.Cells[6][6].Attr, 0x1F);
  EXPECT_EQ(TitleRow(DumpScreen(screen)).find("Searching"), std::string::npos);
  // The cursor stops right behind the report: "Command line : too long" has 23 characters, so it
  // stands in column 29. The line end belongs to the output and does not move the cursor to
  // another row.
  EXPECT_EQ(screen.CursorColumn, 6 + static_cast<int>(report.size()));
  EXPECT_EQ(screen.CursorRow, 6);
}

// Each copy carries its own trailing blank, so the next word can be appended directly. Repeat(90,
// "WW") gives 270 characters, and a count of 0 gives an empty string.
std::string Repeat(std::size_t count, const std::string& word) {
  std::string tail;
  for (std::size_t i = 0; i < count; ++i) tail += word + ' ';
  return tail;
}

// 256 letters is one more than a filespec may have. In the case after many words the long one
// starts at offset 279 (9 + 270), so a line cut at 255 would miss it and run *.BAK /N unasked. A
// /H behind a long filespec does not turn the refusal into the usage screen. The last two tails
// are short enough to hold, so there the refusal passed in is what ends the run.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLineTest,
    ::testing::Values(RefusedCase{"long_filespec", std::string(256, 'A') + " /N"},
                      RefusedCase{"long_filespec_after_many_words",
                                  "*.BAK /N " + Repeat(90, "WW") + std::string(256, 'A')},
                      RefusedCase{"long_filespec_before_usage", std::string(256, 'A') + " /H"},
                      RefusedCase{"long_extension", "*.BAKS /N"},
                      RefusedCase{"switch_or_path", "*.BAK /N", "Command line : switch or path?",
                                  "Command line : switch or path?"},
                      RefusedCase{"no_such_file", "/S /N", "Command line : no such file",
                                  "Command line : no such file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A line is held whole however long: what stands after the system's 255
// characters still counts, and a filespec is refused only past what it is
// read into.
TEST(LongLine, ASwitchAfterManyWordsCounts) {
  VirtualDrives drives;
  drives.AddDrive('D', "\\WORK");
  drives.AddFile("D:\\WORK\\A.BAK");
  // /I after 90 other words: one question for the file, answered N.
  KolvResult result = RunKolvInProcess("*.BAK /N " + Repeat(90, "WW") + "/I", &drives, "n");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_NE(result.waits[0].find("A.BAK        - Delete? [Y/N/Q]"), std::string::npos)
      << result.waits[0];
  // The file is the real witness: had /I been lost with the end of the line, /N would have stood
  // and A.BAK would have been deleted without a question.
  EXPECT_TRUE(drives.Exists("D:\\WORK\\A.BAK"));

  // 130 copies of "S " fill 260 characters, so /H begins past the 255th and must still bring up
  // the usage screen.
  result = RunKolvInProcess(Repeat(130, "S") + "/H", &drives, "x");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(result.waits[0], ScreenText(UsageScreen));
}

TEST(LongLine, AFilespecOf255IsSearchedAndOneOf256Refused) {
  // The two lengths on either side of the limit. The fixed parts "D:\" and "\A.BAK" take 3 + 6 = 9
  // characters, so 246 or 247 letters D fill the rest.
  for (std::size_t length : {255u, 256u}) {
    VirtualDrives drives;
    drives.AddDrive('D', "\\WORK");
    // D:\DDD...\A.BAK, a directory that is not there.
    const std::string filespec = "D:\\" + std::string(length - 9, 'D') + "\\A.BAK";
    // Guards the arithmetic above; a filespec one character off would test the wrong side of the
    // limit.
    ASSERT_EQ(filespec.size(), length);
    KolvResult result = RunKolvInProcess(filespec + " /N", &drives, "x");
    // At 255 the search does take place and finds nothing, since the directory does not exist,
    // which is a normal end with code 0 and one pause. At 256 the run ends before any pause.
    if (length == 255) {
      EXPECT_EQ(result.exitCode, 0) << result.output;
      ASSERT_EQ(result.waits.size(), 1u);
      EXPECT_NE(result.waits[0].find("No files found"), std::string::npos) << result.waits[0];
      EXPECT_FALSE(Outcome().CommandLineRefused);
    } else {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.output, "Command line : too long\n");
      EXPECT_TRUE(result.waits.empty());
    }
  }
}

TEST(MainFlow, WithoutAKeyTheUsagePauseEndsAtEndOfInput) {
  // No keys at all: the pause must return at end of input instead of hanging, yet the screen at
  // that wait is still recorded once.
  KolvResult result = RunKolvInProcess("/H", nullptr, "");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(result.waits[0], ScreenText(UsageScreen));
  EXPECT_EQ(DumpScreen(Screen()), std::string(ScreenRows, '\n')) << "and then closed";
}

}  // namespace
}  // namespace kolv

namespace kolv {
namespace {

// In the expected outcome the first number is the files deleted and the second the files found;
// the flag after them tells whether the search ran to its end.
struct OutcomeCase {
  const char* tail;
  const char* keys;
  RunOutcome expected;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << '"' << c.tail << "\" keys \"" << c.keys << '"'; }

class RunOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

// What the closing lines are made from: deletions counted as they happen,
// the list's size once the search ended, a refusal of the command line.
TEST_P(RunOutcomeTest, IsNotedAsTheRunGoes) {
  const OutcomeCase& c = GetParam();
  // Built anew for each case, because a run really removes files from it. C.BAK lies a directory
  // deeper, so *.BAK finds 2 files and *.BAK /S finds 3.
  VirtualDrives drives;
  drives.AddDrive('D', "\\WORK");
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\B.BAK");
  drives.AddFile("D:\\WORK\\SUB\\C.BAK");
  // The returned result is not needed here; the counts are read from Outcome(), which this run has
  // just filled.
  RunKolvInProcess(c.tail, &drives, c.keys);
  const RunOutcome& got = Outcome();
  EXPECT_EQ(got.FilesDeleted, c.expected.FilesDeleted);
  EXPECT_EQ(got.FilesFound, c.expected.FilesFound);
  EXPECT_EQ(got.SearchEnded, c.expected.SearchEnded);
  EXPECT_EQ(got.NotSearched, 0u);
  EXPECT_EQ(got.CommandLineRefused, c.expected.CommandLineRefused);
  EXPECT_EQ(got.Trashing, c.expected.Trashing);
}

// One y answers for the whole list, so *.BAK deletes both files. With /I each file gets its own
// question: "ynq" deletes the first, keeps the second and quits at the third, giving 1 deleted
// while the list still counts 3. /H never searches, so its flag stays false, unlike *.TXT, which
// searches and finds none.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunOutcomeTest,
    ::testing::Values(OutcomeCase{"*.BAK", "y", {2, 2, true, 0, false, false}},
                      OutcomeCase{"*.BAK /S", "n", {0, 3, true, 0, false, false}},
                      OutcomeCase{"*.BAK /S /N", "", {3, 3, true, 0, false, false}},
                      OutcomeCase{"*.TXT", "x", {0, 0, true, 0, false, false}},
                      OutcomeCase{"/H", "x", {0, 0, false, 0, false, false}},
                      OutcomeCase{"*.BAK /S /I", "ynq", {1, 3, true, 0, false, false}}));

TEST(RunOutcome, ARefusedCommandLineIsNotedAndSearchesNothing) {
  VirtualDrives drives;
  drives.AddDrive('D', "\\WORK");
  drives.AddFile("D:\\WORK\\A.BAK");
  // The start of this line is a valid order to delete A.BAK without asking, so running a shortened
  // version of it would show up as a deleted file.
  const std::string tail = "*.BAK /N " + std::string(300, 'x');
  EXPECT_EQ(RunKolvInProcess(tail, &drives, "").exitCode, 1);
  EXPECT_TRUE(Outcome().CommandLineRefused);
  // Sets a refusal apart from a search that found nothing, which also deletes 0 files but does
  // end.
  EXPECT_FALSE(Outcome().SearchEnded);
  EXPECT_EQ(Outcome().FilesDeleted, 0u);
}

}  // namespace
}  // namespace kolv

namespace kolv {
namespace {

struct ClosingCase {
  const char* name;
  std::string tail;
  const char* keys;
  bool readOnlyB;        // B.BAK is read-only: Erase refuses it
  bool trashing;         // the file services trash what Erase takes
  const char* closing;   // what stays on the terminal
};

// The virtual drives as file services that trash: Erase still removes the
// file; the run words it as the trash's.
class TrashingDrives : public ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  bool Trashing() const override { return true; }
};

// A refused erase's reason, as the record has it, after the counts.
#define REMOVE_REASON "kolv: cannot remove '/D/WORK/B.BAK': Permission denied\n"
// These are macros so that they expand to string literals, which the compiler joins with the
// neighbouring literals in the table below.
#define TRASH_REASON "kolv: cannot trash '/D/WORK/B.BAK': Permission denied\n"
// Expected just where at least one file reached the trash; a run that trashed none has nothing to
// restore.
#define RESTORE_LINE "kolv: restore with trash-restore, gio trash --restore, or the file manager\n"

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class ClosingLinesTest : public ::testing::TestWithParam<ClosingCase> {};

// What a whole run leaves on the terminal once its screen is gone, written
// after the terminal was put back: what it came to, the fatal report first.
TEST_P(ClosingLinesTest, SayWhatTheRunCameTo) {
  const ClosingCase& c = GetParam();
  VirtualDrives drives;
  drives.AddDrive('D', "\\WORK");
  drives.AddFile("D:\\WORK\\A.BAK");
  // A.BAK comes before B.BAK in the list, so with a read-only B.BAK the pattern *.BAK /N removes
  // one file before the refusal, while B.BAK /N removes none.
  drives.AddFile("D:\\WORK\\B.BAK", c.readOnlyB ? AttrReadOnly : AttrArchive);
  drives.AddFile("D:\\WORK\\SUB\\C.BAK");
  // Wraps the same drives rather than a copy, so it must be declared after them and both ways of
  // running see the same files.
  TrashingDrives trashing(drives);
  KolvRun run;
  run.commandTail = c.tail;
  // The two pointer types have no common type of their own, so one side is cast to the shared base
  // for the conditional to compile.
  run.files = c.trashing ? static_cast<FileServices*>(&trashing) : &drives;
  run.keys = c.keys;
  KolvResult result = RunKolvInProcess(run);
  EXPECT_EQ(result.closingLines, c.closing);
}

// A finished search with an empty list says "no files found", but a fatal error during the search
// (drive Q: does not exist) says "no files deleted". A refused command line leaves its report
// alone, without a count, and the usage screen leaves nothing. When an erase is refused, the order
// is the fatal report, the count, the reason and then, if something was trashed, the restore hint.
// Running out of keys at the question counts as no.
INSTANTIATE_TEST_SUITE_P(
    Runs, ClosingLinesTest,
    ::testing::Values(
        ClosingCase{"deleted_one", "A.BAK", "y", false, false, "kolv: deleted 1 file\n"},
        ClosingCase{"deleted_three", "*.BAK /S /N", "", false, false, "kolv: deleted 3 files\n"},
        ClosingCase{"answered_no", "*.BAK /S", "n", false, false, "kolv: no files deleted\n"},
        ClosingCase{"quit_at_the_first", "*.BAK /I", "q", false, false, "kolv: no files deleted\n"},
        ClosingCase{"input_ended", "*.BAK", "", false, false, "kolv: no files deleted\n"},
        ClosingCase{"nothing_found", "*.TXT", "x", false, false, "kolv: no files found\n"},
        ClosingCase{"usage", "/H", "x", false, false, ""},
        ClosingCase{"no_words", "", "x", false, false, ""},
        ClosingCase{"refused_after_one", "*.BAK /N", "", true, false,
                    "Erase : access denied (D:\\WORK\\B.BAK)\nkolv: deleted 1 file\n" REMOVE_REASON},
        ClosingCase{"refused_first", "B.BAK /N", "", true, false,
                    "Erase : access denied (D:\\WORK\\B.BAK)\nkolv: no files deleted\n" REMOVE_REASON},
        ClosingCase{"fatal_in_the_search", "Q:*.BAK", "", false, false,
                    "GetDir : invalid drive\nkolv: no files deleted\n"},
        ClosingCase{"command_line_refused", "*.BAK /N " + std::string(300, 'X'), "", false, false,
                    "Command line : too long\n"},
        ClosingCase{"trashed_one", "A.BAK", "y", false, true, "kolv: trashed 1 file\n" RESTORE_LINE},
        ClosingCase{"trashed_three", "*.BAK /S /N", "", false, true,
                    "kolv: trashed 3 files\n" RESTORE_LINE},
        ClosingCase{"answered_no_trashing", "*.BAK /S", "n", false, true, "kolv: no files trashed\n"},
        ClosingCase{"nothing_found_trashing", "*.TXT", "x", false, true, "kolv: no files found\n"},
        ClosingCase{"usage_trashing", "/H", "x", false, true, ""},
        ClosingCase{"trash_refused_after_one", "*.BAK /N", "", true, true,
                    "Erase : access denied (D:\\WORK\\B.BAK)\nkolv: trashed 1 file\n" TRASH_REASON RESTORE_LINE},
        ClosingCase{"trash_refused_first", "B.BAK /N", "", true, true,
                    "Erase : access denied (D:\\WORK\\B.BAK)\nkolv: no files trashed\n" TRASH_REASON}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
