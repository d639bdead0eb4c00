// Individual verification: Y, N and Q in the first and second directory, the
// name column for every length of 8.3 name, the keys that do not answer, end
// of input, and a file asked for twice.

#include "verify/individual_verification.h"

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

// Runs individual verification on a few files with scripted keys, then compares what the work
// window showed with the files that are left. The window is captured when a key is waited for, so
// a letter typed at one question shows only in the next capture, and the last answer of a run
// shows in none. The end-of-input test therefore builds a file list by hand, calls
// VerifyIndividually itself and reads the screen before closing it. Expected question rows come
// from Asked, except in the name column cases, which spell them out.
const char Title[] =
    "     ┌ Verify Files To Be Deleted ─────────────────────────────────────────┐";

// A question row: the name padded to 12 characters, then the question and,
// once answered, the letter.
std::string Asked(const std::string& name, const std::string& letter = "") {
  // The name may have at most 12 characters: the subtraction is unsigned and would wrap for a
  // longer one. "A1.TXT" has 6 and gets 6 blanks, which makes a row of 33 characters, or 35 with
  // the letter.
  std::string row = "   " + name + std::string(12 - name.size(), ' ') + " - Delete? [Y/N/Q]";
  return letter.empty() ? row : row + " " + letter;
}

// Listed in the order the program asks about them, two files, two files and one under three
// headings. The position of a file here is also its position in AnswerCase::deleted.
const char* const Tree[] = {"D:\\WORK\\A1.TXT", "D:\\WORK\\A2.TXT", "D:\\WORK\\SUB\\B1.TXT",
                            "D:\\WORK\\SUB\\B2.TXT", "D:\\WORK\\SUB2\\C1.TXT"};

// One script of keys and its outcome. The keys are a C string and so cannot hold a 00h code; keys
// with two codes are left to IgnoredKeys.
struct AnswerCase {
  const char* name;
  const char* keys;
  const char* deleted;  // one letter per file of Tree: d deleted, k kept
  std::vector<std::string> lastWait;  // the work window at the last wait
  // Keys still waiting after a Q has ended the run; zero where the script is used up.
  std::size_t unread = 0;
};

// GoogleTest finds this by argument lookup and prints the case by its name; without it a failure
// would show the bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answers : public ::testing::TestWithParam<std::tuple<Backend, AnswerCase>> {};

// With "ynNyY" the files A1, B2 and C1 go and A2 and B1 stay, hence "dkkdd". The last capture is
// made before the final Y is read, so C1 still stands there without a letter.
TEST_P(Answers, DeleteOnYKeepOnNAndStopOnQ) {
  const auto& [backend, c] = GetParam();
  VerifyDrives drives(backend);
  for (const char* file : Tree) drives.AddFile(file);
  KolvResult result = RunOn(drives, "*.TXT /S /I", c.keys);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  // An assertion that ends the test, since back() on an empty vector is undefined.
  ASSERT_FALSE(result.waits.empty());
  EXPECT_EQ(TitleRow(result.waits.back()), Title);
  EXPECT_EQ(WorkRows(result.waits.back()), c.lastWait);
  EXPECT_EQ(result.unreadKeys, c.unread);
  // Needs one letter in c.deleted for each file of Tree. Anything but 'k' counts as deleted.
  for (std::size_t i = 0; i < std::size(Tree); ++i)
    EXPECT_EQ(drives.Exists(Tree[i]), c.deleted[i] == 'k') << Tree[i];
  EXPECT_EQ(DumpScreen(Screen()), std::string(ScreenRows, '\n')) << "closed as usual";
}

// Where the keys run out before the files do, the last wait is the one that met the end of input.
// "nny" answers A1, A2 and B1, and the fourth wait shows B2 still open. A heading appears only
// with the first question of its directory, so stopping at A2 leaves SUB unseen.
const AnswerCase AnswerCases[] = {
    {"every_file_answered",
     "ynNyY",
     "dkkdd",
     Rows({"D:\\WORK\\", Asked("A1.TXT", "Y"), Asked("A2.TXT", "N"), "D:\\WORK\\SUB\\",
           Asked("B1.TXT", "N"), Asked("B2.TXT", "Y"), "D:\\WORK\\SUB2\\", Asked("C1.TXT")})},
    // Every heading stays, with nothing deleted and no summary.
    {"every_file_n",
     "nnnnn",
     "kkkkk",
     Rows({"D:\\WORK\\", Asked("A1.TXT", "N"), Asked("A2.TXT", "N"), "D:\\WORK\\SUB\\",
           Asked("B1.TXT", "N"), Asked("B2.TXT", "N"), "D:\\WORK\\SUB2\\", Asked("C1.TXT")})},
    {"q_on_the_first_file", "q", "kkkkk", Rows({"D:\\WORK\\", Asked("A1.TXT")})},
    {"keys_after_q_unread", "Qyy", "kkkkk", Rows({"D:\\WORK\\", Asked("A1.TXT")}), 2},
    {"q_in_the_first_directory",
     "yq",
     "dkkkk",
     Rows({"D:\\WORK\\", Asked("A1.TXT", "Y"), Asked("A2.TXT")})},
    {"q_at_the_start_of_the_second_directory",
     "nnq",
     "kkkkk",
     Rows({"D:\\WORK\\", Asked("A1.TXT", "N"), Asked("A2.TXT", "N"), "D:\\WORK\\SUB\\",
           Asked("B1.TXT")})},
    // The Y answers before it stay; the third heading is never shown.
    {"q_in_the_middle_of_the_second_directory",
     "yYyq",
     "dddkk",
     Rows({"D:\\WORK\\", Asked("A1.TXT", "Y"), Asked("A2.TXT", "Y"), "D:\\WORK\\SUB\\",
           Asked("B1.TXT", "Y"), Asked("B2.TXT")})},
    // End of input answers Q.
    {"end_of_input_in_the_first_directory",
     "y",
     "dkkkk",
     Rows({"D:\\WORK\\", Asked("A1.TXT", "Y"), Asked("A2.TXT")})},
    {"end_of_input_in_the_second_directory",
     "nny",
     "kkdkk",
     Rows({"D:\\WORK\\", Asked("A1.TXT", "N"), Asked("A2.TXT", "N"), "D:\\WORK\\SUB\\",
           Asked("B1.TXT", "Y"), Asked("B2.TXT")})},
    {"no_input", "", "kkkkk", Rows({"D:\\WORK\\", Asked("A1.TXT")})},
};

INSTANTIATE_TEST_SUITE_P(Keys, Answers, OnBothBackends(AnswerCases), BackendCaseName());

// GoogleTest registers the parameterized tests above as Keys/Answers and this one as plain
// Answers, so the two kinds do not mix fixtures within one suite.
TEST(Answers, EachAnswerTakesOneWaitAndAYIsDeletedBeforeTheNextQuestion) {
  VerifyDrives drives(Backend::Memory);
  for (const char* file : Tree) drives.AddFile(file);
  // Three keys for five files: A1 is deleted, A2 and B1 are kept, and B2 meets the end of input,
  // which stops the run before C1.
  KolvResult result = RunOn(drives, "*.TXT /S /I", "ynn");
  ASSERT_EQ(result.waits.size(), 4u) << "three answers and the wait that met end of input";
  EXPECT_EQ(drives.Erases(), std::vector<std::string>{"D:\\WORK\\A1.TXT 0"});
  // The capture at the second question, compared as a whole screen: the Y of A1 is in place, A2 is
  // open, and the frame and both titles are untouched.
  EXPECT_EQ(result.waits[1], ScreenText(R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌ Verify Files To Be Deleted ─────────────────────────────────────────┐
     │D:\WORK\                                                             │
     │   A1.TXT       - Delete? [Y/N/Q] Y                                  │
     │   A2.TXT       - Delete? [Y/N/Q]                                    │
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
}

// The expected row is written out instead of built with Asked, so the padding is checked against
// something other than the helper's own arithmetic.
struct NameCase {
  const char* name;
  const char* answered;  // its question row once answered Y
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameColumn : public ::testing::TestWithParam<std::tuple<Backend, NameCase>> {};

// The question always starts in column 16 of the window and the letter stands
// in column 35, whatever the length of the name.
TEST_P(NameColumn, PadsTheNameToTwelveCharacters) {
  const auto& [backend, c] = GetParam();
  VerifyDrives drives(backend);
  drives.AddFile(std::string("D:\\WORK\\") + c.name);
  // A second file gives the run a second wait, the only place where the answered row can be
  // captured. Its name sorts after those of the cases, so the file under test keeps the first
  // question.
  drives.AddFile("D:\\WORK\\ZZZ");
  // The only key answers the first file; ZZZ meets the end of input and is kept. The pattern has
  // to match names without an extension too, such as "A".
  KolvResult result = RunOn(drives, "*.* /I", "y");
  ASSERT_EQ(result.waits.size(), 2u);
  // Row 0 is the directory heading, row 1 the first question.
  const std::string asked = WorkRows(result.waits[0])[1];
  const std::string answered = WorkRows(result.waits[1])[1];
  EXPECT_EQ(answered, c.answered);
  EXPECT_EQ(asked + " Y", answered) << "nothing but the letter is added";
  // 3 blanks, 12 for the name, 18 for the question, then a blank and the letter make 35. Checked
  // first because the lines below index up to 34.
  ASSERT_EQ(answered.size(), 35u);
  EXPECT_EQ(answered.substr(15, 19), " - Delete? [Y/N/Q] ");
  EXPECT_EQ(answered[34], 'Y');
  EXPECT_FALSE(drives.Exists(std::string("D:\\WORK\\") + c.name));
  EXPECT_TRUE(drives.Exists("D:\\WORK\\ZZZ"));
}

// One name for each length from 1 to 12. "AB.C" has 4 characters and gets 8 blanks; the twelve of
// "ABCDEFGH.TXT" leave no padding, only the blank that begins the question.
const NameCase NameCases[] = {
    {"A", "   A            - Delete? [Y/N/Q] Y"},
    {"AB", "   AB           - Delete? [Y/N/Q] Y"},
    {"A.B", "   A.B          - Delete? [Y/N/Q] Y"},
    {"AB.C", "   AB.C         - Delete? [Y/N/Q] Y"},
    {"A.TXT", "   A.TXT        - Delete? [Y/N/Q] Y"},
    {"AB.TXT", "   AB.TXT       - Delete? [Y/N/Q] Y"},
    {"ABC.TXT", "   ABC.TXT      - Delete? [Y/N/Q] Y"},
    {"ABCDEFGH", "   ABCDEFGH     - Delete? [Y/N/Q] Y"},
    {"ABCDEFG.T", "   ABCDEFG.T    - Delete? [Y/N/Q] Y"},
    {"ABCDEFGH.T", "   ABCDEFGH.T   - Delete? [Y/N/Q] Y"},
    {"ABCDEFGH.TX", "   ABCDEFGH.TX  - Delete? [Y/N/Q] Y"},
    {"ABCDEFGH.TXT", "   ABCDEFGH.TXT - Delete? [Y/N/Q] Y"},
};

INSTANTIATE_TEST_SUITE_P(Lengths, NameColumn, OnBothBackends(NameCases), BackendCaseName());

// The codes of one keystroke, one or two of them. A std::string with a given length is needed
// because a leading 00h would end a C string.
struct IgnoredKey {
  const char* name;
  std::string bytes;
};

void PrintTo(const IgnoredKey& c, std::ostream* os) { *os << c.name; }

class IgnoredKeys : public ::testing::TestWithParam<IgnoredKey> {};

// A key that is not Y, N or Q shows nothing and does not move on; a key
// without a character is taken whole, so its second code never answers.
TEST_P(IgnoredKeys, NeitherAnswerNorEcho) {
  VerifyDrives drives(Backend::Memory);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\B.BAK");
  // The ignored key comes twice, then N for A.BAK and Y for B.BAK. Were the second code of
  // shift_f6 read by itself, its 'Y' would delete A.BAK, and a code such as 48h would add a wait.
  KolvResult result = RunOn(drives, "*.BAK /I", GetParam().bytes + GetParam().bytes + "ny");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.waits.size(), 4u) << "two ignored keys and two answers";
  // Whole screens are compared, so even a stray character outside the question row would show.
  EXPECT_EQ(result.waits[1], result.waits[0]);
  EXPECT_EQ(result.waits[2], result.waits[0]);
  EXPECT_EQ(WorkRows(result.waits[3]),
            Rows({"D:\\WORK\\", Asked("A.BAK", "N"), Asked("B.BAK")}));
  EXPECT_EQ(result.beeps, 0);
  // N must have met the first file and Y the second; a key wrongly taken as an answer would shift
  // both.
  EXPECT_TRUE(drives.Exists("D:\\WORK\\A.BAK"));
  EXPECT_FALSE(drives.Exists("D:\\WORK\\B.BAK"));
}

// The names become part of the test names, so they must be distinct and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, IgnoredKeys,
    ::testing::Values(IgnoredKey{"letter", "x"}, IgnoredKey{"enter", "\r"},
                      IgnoredKey{"escape", "\x1b"}, IgnoredKey{"backspace", "\x08"},
                      IgnoredKey{"ctrl_c", "\x03"}, IgnoredKey{"up", std::string("\0\x48", 2)},
                      IgnoredKey{"delete", std::string("\0\x53", 2)},
                      IgnoredKey{"f1", std::string("\0\x3b", 2)},
                      // Second codes that read as Q, Y and N.
                      IgnoredKey{"page_down", std::string("\0\x51", 2)},
                      IgnoredKey{"shift_f6", std::string("\0\x59", 2)},
                      IgnoredKey{"keypad_plus", std::string("\0\x4e", 2)}),
    [](const auto& info) { return std::string(info.param.name); });

// No paging: each line end past the last row scrolls the window.
TEST(IndividualScrolling, ShowsTheLatestFourteenRows) {
  // One heading and 15 questions make 16 rows for a window of 14, so the heading and F01 have
  // scrolled away by the last wait and F02 to F15 remain.
  VerifyDrives drives(Backend::Memory);
  std::vector<std::string> expected;
  for (int i = 1; i <= 15; ++i) {
    const std::string name = std::string(i < 10 ? "F0" : "F") + std::to_string(i) + ".TXT";
    drives.AddFile("D:\\WORK\\" + name);
    if (i >= 2) expected.push_back(Asked(name, i == 15 ? "" : "N"));
  }
  // One key for each file and 15 waits: no key goes to a pause, and the input does not end early.
  // The last capture precedes the last N, so F15 has no letter.
  KolvResult result = RunOn(drives, "*.TXT /I", std::string(15, 'n'));
  ASSERT_EQ(result.waits.size(), 15u);
  EXPECT_EQ(WorkRows(result.waits.back()), expected);
  EXPECT_EQ(TitleRow(result.waits.back()), Title);
}

// At end of input the question takes Q: it shows as the answer and nothing
// more is asked, written or deleted.
TEST(IndividualEndOfInput, AnswersQAndStops) {
  VirtualDrives files;
  files.AddDrive('D', "\\WORK");
  // One Y for the first file; the second question finds the input at its end.
  ScriptedKeys keys("y");
  StartTestPlatform(1 << 20, "", &files, &keys);
  FileList list;
  OpenScreen(list);
  // The second directory is there to show that the run stops: going on would write its heading and
  // ask for B1.
  struct {
    char path[PathSize];
    const char* names[2];
  } dirs[] = {{"D:\\WORK\\", {"A1.TXT", "A2.TXT"}}, {"D:\\WORK\\SUB\\", {"B1.TXT", "B2.TXT"}}};
  for (const auto& dir : dirs) {
    AddDirectory(list, dir.path);
    for (const char* name : dir.names) {
      SearchRecord rec{};
      CopyText(rec.Name, sizeof rec.Name, name, TextLength(name, sizeof rec.Name));
      // The file joins the directory added last, so AddDirectory has to come first.
      AddFile(list.LastDir->Files, rec);
      // The list alone is not enough: the file must exist on the drive too for the Y to erase it.
      files.AddFile(std::string(dir.path) + name);
    }
  }
  VerifyIndividually(list);
  // Read after the return but before CloseScreen, while the Q taken at the end of input still
  // stands in its row.
  EXPECT_EQ(WorkRows(DumpScreen(Screen())),
            Rows({"D:\\WORK\\", Asked("A1.TXT", "Y"), Asked("A2.TXT", "Q")}));
  EXPECT_EQ(files.Erased(), std::vector<std::string>{"D:\\WORK\\A1.TXT"});
  CloseScreen(list);
}

// Asked for twice; a Y at the second question finds no file and passes
// silently.
TEST(AskedTwice, TheSecondYPassesSilently) {
  for (Backend backend : {Backend::Memory, Backend::Host}) {
    VerifyDrives drives(backend);
    drives.AddFile("D:\\WORK\\A.BAK");
    drives.AddFile("D:\\WORK\\B.BAK");
    // The first filespec gives A.BAK and B.BAK, the second A.BAK again, so there are three
    // questions for two files.
    KolvResult result = RunOn(drives, "*.BAK A.BAK /I", "yyy");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
    ASSERT_EQ(result.waits.size(), 3u);
    // The second filespec brings its own heading, although the directory is the same.
    EXPECT_EQ(WorkRows(result.waits[2]),
              Rows({"D:\\WORK\\", Asked("A.BAK", "Y"), Asked("B.BAK", "Y"), "D:\\WORK\\",
                    Asked("A.BAK")}));
    // The number after each path is the result of the erase. The third is 2, as the file is
    // already gone, yet the exit code stays 0 and nothing is reported.
    EXPECT_EQ(drives.Erases(), (std::vector<std::string>{"D:\\WORK\\A.BAK 0", "D:\\WORK\\B.BAK 0",
                                                         "D:\\WORK\\A.BAK 2"}));
  }
}

}  // namespace
}  // namespace kolv
