// The closing lines made from a run's outcome: each line, its counts in
// words, and which lines a run of each kind has.

#include "platform/closing_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace kolv {
namespace {

struct LinesCase {
  const char* name;
  RunOutcome outcome;  // deleted, found, search ended, not searched, refused
  const char* report;
  const char* lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class ClosingLinesFor : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ClosingLinesFor, AnOutcome) {
  EXPECT_EQ(ClosingLines(GetParam().outcome, GetParam().report), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ClosingLinesFor,
    ::testing::Values(
        LinesCase{"usage", {0, 0, false, 0, false}, nullptr, ""},
        LinesCase{"nothing_found", {0, 0, true, 0, false}, nullptr, "kolv: no files found\n"},
        LinesCase{"none_deleted", {0, 7, true, 0, false}, nullptr, "kolv: no files deleted\n"},
        LinesCase{"one", {1, 1, true, 0, false}, nullptr, "kolv: deleted 1 file\n"},
        LinesCase{"many", {1234567, 1234567, true, 0, false}, nullptr,
                  "kolv: deleted 1234567 files\n"},
        LinesCase{"fatal_in_the_search", {0, 0, false, 0, false}, "GetDir : invalid drive",
                  "GetDir : invalid drive\nkolv: no files deleted\n"},
        LinesCase{"fatal_after_two", {2, 5, true, 0, false}, "Erase : access denied (C:\\X.BAK)",
                  "Erase : access denied (C:\\X.BAK)\nkolv: deleted 2 files\n"},
        LinesCase{"not_searched_one", {0, 0, true, 1, false}, nullptr,
                  "kolv: no files found\nkolv: not searched, path too long: 1 directory\n"},
        LinesCase{"not_searched_many", {3, 3, true, 12, false}, nullptr,
                  "kolv: deleted 3 files\nkolv: not searched, path too long: 12 directories\n"},
        LinesCase{"refused_command_line", {0, 0, false, 0, true}, "Command line : switch or path?",
                  "Command line : switch or path?\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
