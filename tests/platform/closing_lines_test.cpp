// The closing lines made from a run's outcome: each line, its counts in
// words, and which lines a run of each kind has.

#include "platform/closing_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/termination.h"
#include "platform/virtual/virtual_screen.h"
#include "support/in_process.h"

namespace kolv {
namespace {

// One row of the table: the outcome and report go in, the text comes out. Rows are filled by
// position, so a field added or moved here shifts the values of the rows below.
struct LinesCase {
  // Ends up in the test's name through the lambda after the table, so it must be unique and hold
  // only letters, digits and underscores, as GoogleTest demands.
  const char* name;
  // Also filled by position: {40, 41, true, 0, false, true} is 40 deleted of 41 found, search
  // ended, none skipped, not refused, trashing. Swapping two neighbouring flags still compiles.
  // Rows that stop after six values leave the rest at their defaults.
  RunOutcome outcome;  // deleted, found, search ended, not searched, refused, trashing,
                       // unreadable, erase refusal
  const char* report;
  // The whole text in its fixed order: report, count, path too long, access denied, reason of the
  // refusal, how to restore. A row leaves out the parts that do not apply.
  const char* lines;
};

// Macros, not constants, so that they join with the string literals beside them. The same text
// stands in the outcome and in the expected lines, newline included: it must come out unchanged.
#define REMOVE_REASON "kolv: cannot remove '/tmp/x.bak': Permission denied\n"
// Expected only beside a fatal report; the last row sets it without one, and it must stay
// unprinted.
#define TRASH_REASON "kolv: cannot trash '/tmp/x.bak': '/h/.local/share/Trash' is open to other users\n"
// Expected last, and only when trashing moved at least one file: 0 of 3 trashed gives no such
// line.
#define RESTORE_LINE "kolv: restore with trash-restore, gio trash --restore, or the file manager\n"

// GoogleTest finds this by the argument's namespace, so it must stay beside LinesCase; without it
// a failure shows the row as raw bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class ClosingLinesFor : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ClosingLinesFor, AnOutcome) {
  EXPECT_EQ(ClosingLines(GetParam().outcome, GetParam().report), GetParam().lines);
}

// Found 0 reads "no files found" only once the search has ended; cut short by a fatal error it
// reads "no files deleted", as nothing is known of the rest. A refused command line gives its
// report alone.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ClosingLinesFor,
    ::testing::Values(
        LinesCase{"usage", {0, 0, false, 0, false, false}, nullptr, ""},
        LinesCase{"nothing_found", {0, 0, true, 0, false, false}, nullptr, "kolv: no files found\n"},
        LinesCase{"none_deleted", {0, 7, true, 0, false, false}, nullptr, "kolv: no files deleted\n"},
        LinesCase{"one", {1, 1, true, 0, false, false}, nullptr, "kolv: deleted 1 file\n"},
        LinesCase{"many", {1234567, 1234567, true, 0, false, false}, nullptr,
                  "kolv: deleted 1234567 files\n"},
        LinesCase{"fatal_in_the_search", {0, 0, false, 0, false, false}, "GetDir : invalid drive",
                  "GetDir : invalid drive\nkolv: no files deleted\n"},
        LinesCase{"fatal_after_two", {2, 5, true, 0, false, false}, "Erase : access denied (C:\\X.BAK)",
                  "Erase : access denied (C:\\X.BAK)\nkolv: deleted 2 files\n"},
        LinesCase{"not_searched_one", {0, 0, true, 1, false, false}, nullptr,
                  "kolv: no files found\nkolv: not searched, path too long: 1 directory\n"},
        LinesCase{"not_searched_many", {3, 3, true, 12, false, false}, nullptr,
                  "kolv: deleted 3 files\nkolv: not searched, path too long: 12 directories\n"},
        LinesCase{"refused_command_line", {0, 0, false, 0, true, false}, "Command line : switch or path?",
                  "Command line : switch or path?\n"},
        // Directories that could not be read, after those too long to search.
        LinesCase{"unreadable_one", {0, 0, true, 0, false, false, 1}, nullptr,
                  "kolv: no files found\nkolv: not searched, access denied: 1 directory\n"},
        LinesCase{"unreadable_and_too_long", {2, 2, true, 3, false, false, 4}, nullptr,
                  "kolv: deleted 2 files\nkolv: not searched, path too long: 3 directories\n"
                  "kolv: not searched, access denied: 4 directories\n"},
        // With --trash: the same lines, of the trash, and once how to restore.
        LinesCase{"trashed_one", {1, 1, true, 0, false, true}, nullptr,
                  "kolv: trashed 1 file\n" RESTORE_LINE},
        LinesCase{"trashed_many", {40, 41, true, 0, false, true}, nullptr,
                  "kolv: trashed 40 files\n" RESTORE_LINE},
        LinesCase{"none_trashed", {0, 3, true, 0, false, true}, nullptr,
                  "kolv: no files trashed\n"},
        LinesCase{"nothing_found_trashing", {0, 0, true, 0, false, true}, nullptr,
                  "kolv: no files found\n"},
        LinesCase{"trash_refused_after_two", {2, 5, true, 0, false, true},
                  "Erase : access denied (C:\\X.BAK)",
                  "Erase : access denied (C:\\X.BAK)\nkolv: trashed 2 files\n" RESTORE_LINE},
        LinesCase{"trash_refused_first", {0, 5, true, 0, false, true},
                  "Erase : access denied (C:\\X.BAK)",
                  "Erase : access denied (C:\\X.BAK)\nkolv: no files trashed\n"},
        LinesCase{"trashed_and_not_searched", {3, 3, true, 2, false, true}, nullptr,
                  "kolv: trashed 3 files\nkolv: not searched, path too long: 2 directories\n" RESTORE_LINE},
        LinesCase{"trashed_and_unreadable", {1, 1, true, 0, false, true, 2}, nullptr,
                  "kolv: trashed 1 file\nkolv: not searched, access denied: 2 directories\n" RESTORE_LINE},
        LinesCase{"refused_command_line_trashing", {0, 0, false, 0, true, true},
                  "Command line : switch or path?", "Command line : switch or path?\n"},
        // A fatal refused erase: the record's line of why, after the counts,
        // before how to restore.
        LinesCase{"removal_refused_with_reason", {0, 1, true, 1, false, false, 1, REMOVE_REASON},
                  "Erase : access denied (C:\\X.BAK)",
                  "Erase : access denied (C:\\X.BAK)\nkolv: no files deleted\n"
                  "kolv: not searched, path too long: 1 directory\n"
                  "kolv: not searched, access denied: 1 directory\n" REMOVE_REASON},
        LinesCase{"trash_refused_with_reason", {2, 5, true, 1, false, true, 0, TRASH_REASON},
                  "Erase : access denied (C:\\X.BAK)",
                  "Erase : access denied (C:\\X.BAK)\nkolv: trashed 2 files\n"
                  "kolv: not searched, path too long: 1 directory\n" TRASH_REASON RESTORE_LINE},
        LinesCase{"reason_without_a_fatal_error", {1, 1, true, 0, false, true, 0, TRASH_REASON}, nullptr,
                  "kolv: trashed 1 file\n" RESTORE_LINE}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing lines the terminal did not take end a normal run with 1, as a
// failed write of anything the run answers does.
TEST(ClosingLinesNotWritten, EndTheRunWithOne) {
  // The pass without a failure shows that the 1 comes from the failed write and not from the run
  // itself.
  for (const bool fail : {false, true}) {
    VirtualDisplay display;
    display.closingLinesFail = fail;
    StartTestPlatform(1 << 16, "", nullptr, nullptr, &display);
    // Without an ended search or a report there are no closing lines, as in the "usage" row, and
    // so no write that could fail.
    NoteSearchEnded(0);
    // EndProcess is asked for 0 both times; RunUnwinding hands back the code the run really ended
    // with, instead of the test process ending.
    EXPECT_EQ(RunUnwinding([] { EndProcess(0); }), fail ? 1 : 0);
    // The display keeps the text even when it reports failure, so both passes expect the same
    // line.
    EXPECT_EQ(display.closingLines, "kolv: no files found\n");
  }
}

}  // namespace
}  // namespace kolv
