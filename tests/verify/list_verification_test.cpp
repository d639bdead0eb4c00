// The paged list and its one question: where each pause and the question
// stand, which keys answer, how a pause takes a keystroke, and what end of
// input does at each wait.

#include "verify/list_verification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/cell_screen.h"
#include "platform/virtual/virtual_drives.h"
#include "screen/screen_layout.h"
#include "search/file_list.h"
#include "support/in_process.h"
#include "support/screen_dump.h"
#include "verify_fixture.h"

namespace kolv {
namespace {

// The last of the work window's fourteen rows, index 13 in WorkRows, holds one of these two texts
// at each wait. They are compared as whole rows, so leftovers of a pause under the question would
// fail the test too.
const char More[] = "More ... Press any key";
const char Question[] = "Delete these files? [Y/N]";

// "D:\\WORK\\F01.TXT" and on: the files of one directory.
std::vector<std::string> Numbered(const std::string& dir, char stem, int count) {
  // Numbers start at 1 and rise, so the paths come back in the order the list is expected to show
  // and erase them. A count of 0 gives an empty vector, which the cases without files in SUB rely
  // on.
  std::vector<std::string> paths;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    // The leading zero keeps name order equal to number order up to 99: F02 sorts before F10,
    // where F2 would sort after it. Host names are listed in byte order, so the expected rows
    // depend on this.
    std::snprintf(name, sizeof name, "%c%02d.TXT", stem, i);
    paths.push_back(dir + name);
  }
  return paths;
}

// The last entry of `waits` is the question and those before it are pauses. There must be at least
// one, because the test sends waits.size() - 1 blanks and that unsigned subtraction would wrap on
// an empty vector.
struct PageCase {
  const char* name;
  int filesInWork;  // D:\WORK\F01.TXT and on
  int filesInSub;   // D:\WORK\SUB\G01.TXT and on
  std::vector<std::vector<std::string>> waits;  // the work window at each wait
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase. A failure then shows the case's name instead of a dump of the object's bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// The backend is a parameter beside the case, so one set of expected screens has to hold for the
// in-memory drives and for the host tree alike.
class Paging : public ::testing::TestWithParam<std::tuple<Backend, PageCase>> {};

// Thirteen lines leave the fourteenth row of the window for the pause. Once a key is taken that
// row is cleared and the next line is written on it; the lines after that scroll the window.
TEST_P(Paging, PausesAfterEveryThirteenLinesAndAsksOnce) {
  const auto& [backend, c] = GetParam();
  VerifyDrives drives(backend);
  // WORK's files go in before SUB's because this vector also serves as the expected order of the
  // erases further down.
  std::vector<std::string> files = Numbered("D:\\WORK\\", 'F', c.filesInWork);
  for (const std::string& file : Numbered("D:\\WORK\\SUB\\", 'G', c.filesInSub))
    files.push_back(file);
  for (const std::string& file : files) drives.AddFile(file);
  // With no files for SUB, the directory still exists and /S walks into it. The expected rows hold
  // no line for it, so a directory without a match must not print its path.
  if (c.filesInSub == 0) drives.AddDirectory("D:\\WORK\\SUB");

  // A key for each pause, then Y.
  KolvResult result = RunOn(drives, "*.TXT /S", std::string(c.waits.size() - 1, ' ') + "y");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  // This has to be an ASSERT: the loop below indexes result.waits by the expected count and would
  // read past the end if the run had waited less often.
  ASSERT_EQ(result.waits.size(), c.waits.size());
  for (std::size_t i = 0; i < c.waits.size(); ++i) {
    EXPECT_EQ(WorkRows(result.waits[i]), c.waits[i]) << "wait " << i;
    // The frame is checked at each wait, since the window may have scrolled in between and
    // scrolling must move only the rows inside it.
    EXPECT_EQ(TitleRow(result.waits[i]),
              "     ┌ Files To Be Deleted ────────────────────────────────────────────────┐");
  }
  std::vector<std::string> erased;
  for (const std::string& file : files) {
    EXPECT_FALSE(drives.Exists(file)) << file;
    // Erases() records the path, a blank and the result of the erase. 0 means the file was
    // deleted; 2 is what a file already gone gives, as in ListedTwice below.
    erased.push_back(file + " 0");
  }
  EXPECT_EQ(drives.Erases(), erased) << "in list order";
}

const PageCase PageCases[] = {
    {"one_file", 1, 0, {Rows({"D:\\WORK\\", "   F01.TXT", "", Question})}},
    // The closing empty line is the thirteenth: the question takes the
    // cleared pause row.
    {"twelve_lines",
     11,
     0,
     {{"D:\\WORK\\", "   F01.TXT", "   F02.TXT", "   F03.TXT", "   F04.TXT", "   F05.TXT",
       "   F06.TXT", "   F07.TXT", "   F08.TXT", "   F09.TXT", "   F10.TXT", "   F11.TXT", "",
       More},
      {"D:\\WORK\\", "   F01.TXT", "   F02.TXT", "   F03.TXT", "   F04.TXT", "   F05.TXT",
       "   F06.TXT", "   F07.TXT", "   F08.TXT", "   F09.TXT", "   F10.TXT", "   F11.TXT", "",
       Question}}},
    // The empty line takes the cleared pause row and scrolls the window.
    {"thirteen_lines",
     12,
     0,
     {{"D:\\WORK\\", "   F01.TXT", "   F02.TXT", "   F03.TXT", "   F04.TXT", "   F05.TXT",
       "   F06.TXT", "   F07.TXT", "   F08.TXT", "   F09.TXT", "   F10.TXT", "   F11.TXT",
       "   F12.TXT", More},
      {"   F01.TXT", "   F02.TXT", "   F03.TXT", "   F04.TXT", "   F05.TXT", "   F06.TXT",
       "   F07.TXT", "   F08.TXT", "   F09.TXT", "   F10.TXT", "   F11.TXT", "   F12.TXT", "",
       Question}}},
    // The count runs across directories: the second page begins inside the
    // first directory's files, with no repeated path.
    {"twenty_seven_lines",
     13,
     12,
     {{"D:\\WORK\\", "   F01.TXT", "   F02.TXT", "   F03.TXT", "   F04.TXT", "   F05.TXT",
       "   F06.TXT", "   F07.TXT", "   F08.TXT", "   F09.TXT", "   F10.TXT", "   F11.TXT",
       "   F12.TXT", More},
      {"   F13.TXT", "D:\\WORK\\SUB\\", "   G01.TXT", "   G02.TXT", "   G03.TXT", "   G04.TXT",
       "   G05.TXT", "   G06.TXT", "   G07.TXT", "   G08.TXT", "   G09.TXT", "   G10.TXT",
       "   G11.TXT", More},
      {"   G01.TXT", "   G02.TXT", "   G03.TXT", "   G04.TXT", "   G05.TXT", "   G06.TXT",
       "   G07.TXT", "   G08.TXT", "   G09.TXT", "   G10.TXT", "   G11.TXT", "   G12.TXT", "",
       Question}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, Paging, OnBothBackends(PageCases), BackendCaseName());

// The other tests look at the work window's rows alone. Here the title box, both frames and the
// blank rows around them are compared as well, so a character written outside the window shows up.
TEST(Paging, ThePauseAndTheQuestionAsWholeScreens) {
  VerifyDrives drives(Backend::Memory);
  for (const std::string& file : Numbered("D:\\WORK\\", 'F', 12)) drives.AddFile(file);
  // The blank ends the pause and n answers the question, which makes two waits and leaves the
  // files in place.
  KolvResult result = RunOn(drives, "*.TXT", " n");
  ASSERT_EQ(result.waits.size(), 2u);
  EXPECT_EQ(result.waits[0], ScreenText(R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌ Files To Be Deleted ────────────────────────────────────────────────┐
     │D:\WORK\                                                             │
     │   F01.TXT                                                           │
     │   F02.TXT                                                           │
     │   F03.TXT                                                           │
     │   F04.TXT                                                           │
     │   F05.TXT                                                           │
     │   F06.TXT                                                           │
     │   F07.TXT                                                           │
     │   F08.TXT                                                           │
     │   F09.TXT                                                           │
     │   F10.TXT                                                           │
     │   F11.TXT                                                           │
     │   F12.TXT                                                           │
     │More ... Press any key                                               │
     └─────────────────────────────────────────────────────────────────────┘




)"));
  // The path, twelve files, the empty line and the question make 15 lines for 14 rows, so exactly
  // one has scrolled off: the path line.
  EXPECT_EQ(result.waits[1], ScreenText(R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌ Files To Be Deleted ────────────────────────────────────────────────┐
     │   F01.TXT                                                           │
     │   F02.TXT                                                           │
     │   F03.TXT                                                           │
     │   F04.TXT                                                           │
     │   F05.TXT                                                           │
     │   F06.TXT                                                           │
     │   F07.TXT                                                           │
     │   F08.TXT                                                           │
     │   F09.TXT                                                           │
     │   F10.TXT                                                           │
     │   F11.TXT                                                           │
     │   F12.TXT                                                           │
     │                                                                     │
     │Delete these files? [Y/N]                                            │
     └─────────────────────────────────────────────────────────────────────┘




)"));
  EXPECT_TRUE(drives.Erases().empty());
}

// `keystrokes` is compared with the number of waits, the answer's own included. A 00h and its
// second code count as one, so PgDn and y make 2. The wait that meets the end of input counts too:
// q, Enter and then nothing make 3. `unread` is what stays behind the answer: of "xyz", x is
// ignored, y answers and z is left.
struct AnswerCase {
  const char* name;
  std::string keys;
  std::size_t keystrokes;  // read before the answer is taken
  std::size_t unread;
  bool deleted;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ListAnswer : public ::testing::TestWithParam<std::tuple<Backend, AnswerCase>> {};

// Only Y and N answer, in either case; every other keystroke is taken whole
// and ignored without a sign.
TEST_P(ListAnswer, OnlyYAndNAnswer) {
  const auto& [backend, c] = GetParam();
  VerifyDrives drives(backend);
  drives.AddFile("D:\\WORK\\A.BAK");
  KolvResult result = RunOn(drives, "*.BAK", c.keys);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  ASSERT_EQ(result.waits.size(), c.keystrokes);
  // An ignored key must leave no echo, message or scrolled line, so every later wait has to show
  // the same screen as the first. The beep count below covers the sound.
  for (const std::string& wait : result.waits) EXPECT_EQ(wait, result.waits[0]);
  EXPECT_EQ(WorkRows(result.waits[0]), Rows({"D:\\WORK\\", "   A.BAK", "", Question}));
  EXPECT_EQ(result.beeps, 0);
  EXPECT_EQ(result.unreadKeys, c.unread);
  EXPECT_EQ(drives.Exists("D:\\WORK\\A.BAK"), !c.deleted);
}

// Keys that begin with 00h need the explicit length, because a std::string made from the bare
// literal would end at that zero and be empty. A hex escape also takes in every hex digit after
// it: y and n may follow one directly, but a letter from a to f would become part of the code.
const AnswerCase AnswerCases[] = {
    {"y", "y", 1, 0, true},
    {"upper_y", "Y", 1, 0, true},
    {"n", "n", 1, 0, false},
    {"upper_n", "N", 1, 0, false},
    {"q_ignored", "qy", 2, 0, true},
    {"upper_q_ignored", "Qn", 2, 0, false},
    {"enter_ignored", "\ry", 2, 0, true},
    {"escape_ignored", "\x1by", 2, 0, true},
    {"ctrl_c_ignored", "\x03y", 2, 0, true},
    {"up_ignored", std::string("\0\x48y", 3), 2, 0, true},
    // The second codes are 'Q', 'Y' and 'N': taken with their 00h, never as answers.
    {"page_down_ignored", std::string("\0\x51y", 3), 2, 0, true},
    {"shift_f6_ignored", std::string("\0\x59n", 3), 2, 0, false},
    {"keypad_plus_ignored", std::string("\0\x4ey", 3), 2, 0, true},
    {"keys_after_the_answer_unread", "xyz", 2, 1, true},
    {"end_of_input_after_ignored_keys", "q\r", 3, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, ListAnswer, OnBothBackends(AnswerCases), BackendCaseName());

const std::string F1("\0\x3b", 2);
const std::string ShiftF6("\0\x59", 2);  // its second code is 'Y'

// Two pages: one function key for each pause, then N.
TEST(PauseKeys, AFunctionKeyEndsOnePauseNeverTwo) {
  VerifyDrives drives(Backend::Memory);
  for (const std::string& file : Numbered("D:\\WORK\\", 'F', 13)) drives.AddFile(file);
  for (const std::string& file : Numbered("D:\\WORK\\SUB\\", 'G', 12)) drives.AddFile(file);
  // If 3Bh passed for a key of its own, the first F1 would end both pauses and the second would be
  // read at the question, code by code: five waits in all. Taken whole, the two keys and n make
  // three.
  KolvResult result = RunOn(drives, "*.TXT /S", F1 + F1 + "n");
  ASSERT_EQ(result.waits.size(), 3u);
  EXPECT_EQ(WorkRows(result.waits[0])[13], More);
  EXPECT_EQ(WorkRows(result.waits[1])[0], "   F13.TXT");
  EXPECT_EQ(WorkRows(result.waits[1])[13], More);
  EXPECT_EQ(WorkRows(result.waits[2])[13], Question);
  EXPECT_EQ(result.unreadKeys, 0u);
  EXPECT_TRUE(drives.Erases().empty());
}

TEST(PauseKeys, TheSecondCodeOfAKeyAtAPauseIsNeverTheAnswer) {
  // Eleven files fill one page, so the question follows the pause directly. A 59h left over from
  // Shift-F6 would be read there as Y and delete the files; the second wait and the empty erase
  // record rule that out.
  for (const std::string& after : {std::string(""), std::string("n")}) {
    VerifyDrives drives(Backend::Memory);
    for (const std::string& file : Numbered("D:\\WORK\\", 'F', 11)) drives.AddFile(file);
    KolvResult result = RunOn(drives, "*.TXT", ShiftF6 + after);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(result.waits.size(), 2u);
    EXPECT_EQ(WorkRows(result.waits[1])[13], Question);
    EXPECT_TRUE(drives.Erases().empty()) << "answered N or not at all";
    EXPECT_TRUE(drives.Exists("D:\\WORK\\F01.TXT"));
  }
}

// One wait means that the list was left at the pause, two that the question was reached. No case
// needs more, since the question is settled by the first key it gets or by the end of input.
struct PauseCase {
  const char* name;
  std::string keys;
  std::size_t waits;  // the pause, and the question when it is reached
  std::size_t unread;
  bool deleted;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class PauseWayOut : public ::testing::TestWithParam<std::tuple<Backend, PauseCase>> {};

// Q and Esc at a pause leave the list as N does at the question; every other
// keystroke turns the page, Y too, and never answers.
TEST_P(PauseWayOut, QAndEscapeEndTheListEveryOtherKeyTurnsThePage) {
  const auto& [backend, c] = GetParam();
  VerifyDrives drives(backend);
  // The directory, eleven files and the empty line: one page, then the question.
  for (const std::string& file : Numbered("D:\\WORK\\", 'F', 11)) drives.AddFile(file);
  KolvResult result = RunOn(drives, "*.TXT", c.keys);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  ASSERT_EQ(result.waits.size(), c.waits);
  EXPECT_EQ(WorkRows(result.waits[0])[13], More);
  // The second screen exists only if the question was reached; after Q or Esc the vector has one
  // entry and must not be indexed further.
  if (c.waits == 2) {
    EXPECT_EQ(WorkRows(result.waits[1])[13], Question);
  }
  EXPECT_EQ(result.unreadKeys, c.unread);
  EXPECT_EQ(drives.Exists("D:\\WORK\\F01.TXT"), !c.deleted);
  EXPECT_EQ(drives.Erases().empty(), !c.deleted);
  // Leaving at the pause and answering N end with the same closing line, so `deleted` alone
  // decides which one is expected.
  EXPECT_EQ(result.closingLines, c.deleted ? "kolv: deleted 11 files\n" : "kolv: no files deleted\n");
  // The record holds the list, as after N.
  EXPECT_EQ(result.record.rfind("kolv: listed 11 files\n", 0), 0u) << result.record;
  // A blank screen dumps as nothing but one line break for each row, so this holds only if both
  // boxes have been removed.
  EXPECT_EQ(DumpScreen(Screen()), std::string(ScreenRows, '\n')) << "closed as usual";
}

// The cases "yn", "y" and "yy" share their first key and differ only in what follows, so their
// different results can come only from what the question reads, not from the y at the pause.
const PauseCase PauseCases[] = {
    {"q", "q", 1, 0, false},
    {"upper_q", "Q", 1, 0, false},
    {"escape", "\x1b", 1, 0, false},
    {"keys_after_q_unread", "qy", 1, 1, false},
    {"y_turns_the_page_the_question_is_asked", "yn", 2, 0, false},
    {"y_then_end_of_input", "y", 2, 0, false},
    {"y_at_the_pause_and_at_the_question", "yy", 2, 0, true},
    {"n_turns_the_page", "ny", 2, 0, true},
    {"blank_turns_the_page", " y", 2, 0, true},
    // Second codes that are 'Q' (PgDn) and 1Bh (Alt-]): taken with their 00h.
    {"page_down_turns_the_page", std::string("\0\x51y", 3), 2, 0, true},
    {"alt_bracket_turns_the_page", std::string("\0\x1by", 3), 2, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Keys, PauseWayOut, OnBothBackends(PauseCases), BackendCaseName());

// Q at the second pause of three: the rest of the list is never shown.
TEST(PauseWayOut, QAtALaterPauseShowsNothingMore) {
  VerifyDrives drives(Backend::Memory);
  for (const std::string& file : Numbered("D:\\WORK\\", 'F', 30)) drives.AddFile(file);
  KolvResult result = RunOn(drives, "*.TXT", " qy");
  ASSERT_EQ(result.waits.size(), 2u);
  EXPECT_EQ(WorkRows(result.waits[1])[0], "   F13.TXT");
  EXPECT_EQ(WorkRows(result.waits[1])[12], "   F25.TXT");
  EXPECT_EQ(WorkRows(result.waits[1])[13], More);
  EXPECT_EQ(result.unreadKeys, 1u);
  EXPECT_TRUE(drives.Erases().empty());
  EXPECT_EQ(result.closingLines, "kolv: no files deleted\n");
}

// End of input: every pause goes on, the question counts as N.
TEST(ListEndOfInput, InTheMiddleOfThePagedListNothingIsDeleted) {
  for (const std::string& keys : {std::string(""), std::string(" ")}) {
    for (Backend backend : {Backend::Memory, Backend::Host}) {
      VerifyDrives drives(backend);
      for (const std::string& file : Numbered("D:\\WORK\\", 'F', 13)) drives.AddFile(file);
      for (const std::string& file : Numbered("D:\\WORK\\SUB\\", 'G', 12)) drives.AddFile(file);
      KolvResult result = RunOn(drives, "*.TXT /S", keys);
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.output, "");
      // The wait that meets the end of input is the last one. With a single blank, the first pause
      // takes it and the second finds the input ended: two waits, and the question gets none of
      // its own.
      EXPECT_EQ(result.waits.size(), keys.size() + 1) << "no wait after the input ended";
      EXPECT_TRUE(drives.Erases().empty());
      EXPECT_TRUE(drives.Exists("D:\\WORK\\F01.TXT"));
      EXPECT_TRUE(drives.Exists("D:\\WORK\\SUB\\G12.TXT"));
      EXPECT_EQ(DumpScreen(Screen()), std::string(ScreenRows, '\n')) << "closed as usual";
    }
  }
}

// VerifyList is called directly on a list built by hand, so its return value can be checked and
// the screen read while it is still open. The platform has to be started before OpenScreen, which
// draws on its screen.
TEST(ListEndOfInput, TheListRunsToTheQuestionAndReturnsNo) {
  VirtualDrives files;
  files.AddDrive('D', "\\WORK");
  StartTestPlatform(1 << 20, "", &files);
  FileList list;
  OpenScreen(list);
  struct {
    char path[PathSize];
    char stem;
    int count;
  } dirs[] = {{"D:\\WORK\\", 'F', 13}, {"D:\\WORK\\SUB\\", 'G', 12}};
  for (const auto& dir : dirs) {
    // The directory has to be added before its files: it becomes list.LastDir, and the loop below
    // appends to that entry's Files.
    AddDirectory(list, dir.path);
    for (int i = 1; i <= dir.count; ++i) {
      SearchRecord rec{};
      // Numbered builds the names up to i and the last one is taken, so stem G and i = 3 give
      // G03.TXT. The empty directory keeps the path out, since a record holds the bare name.
      const std::string name = Numbered("", dir.stem, i).back();
      CopyText(rec.Name, sizeof rec.Name, name.c_str(), name.size());
      AddFile(list.LastDir->Files, rec);
    }
  }
  EXPECT_FALSE(VerifyList(list));
  // The rows have to be read before CloseScreen clears them. The list is the 27 lines of the paged
  // case above, so the final page must be the same.
  EXPECT_EQ(WorkRows(DumpScreen(Screen())),
            (std::vector<std::string>{"   G01.TXT", "   G02.TXT", "   G03.TXT", "   G04.TXT",
                                      "   G05.TXT", "   G06.TXT", "   G07.TXT", "   G08.TXT",
                                      "   G09.TXT", "   G10.TXT", "   G11.TXT", "   G12.TXT", "",
                                      Question}));
  // The question is not answered on the screen; the cursor waits after it.
  EXPECT_EQ(Screen().CursorRow, 19);
  // The window's first inside column is screen column 6, so 5 + 27 is inside column 27: the
  // question's 25 characters, one blank, then the cursor.
  EXPECT_EQ(Screen().CursorColumn, 5 + 27);
  CloseScreen(list);
}

// A file that matched two filespecs: listed twice under its own path
// line each time; the second Erase finds nothing and passes silently.
TEST(ListedTwice, IsListedTwiceAndDeletedOnce) {
  for (Backend backend : {Backend::Memory, Backend::Host}) {
    VerifyDrives drives(backend);
    drives.AddFile("D:\\WORK\\A.BAK");
    drives.AddFile("D:\\WORK\\B.BAK");
    // Each filespec brings its own directory entry, even for a path already in the list. Merging
    // them by path would drop the second path line and change both the rows and the erases
    // expected below.
    KolvResult result = RunOn(drives, "*.BAK A.BAK", "y");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
    ASSERT_EQ(result.waits.size(), 1u);
    EXPECT_EQ(WorkRows(result.waits[0]),
              Rows({"D:\\WORK\\", "   A.BAK", "   B.BAK", "D:\\WORK\\", "   A.BAK", "", Question}));
    // The second A.BAK is tried after B.BAK and gives 2. That result must neither stop the run nor
    // be reported, hence exit code 0 and the empty output checked above.
    EXPECT_EQ(drives.Erases(), (std::vector<std::string>{"D:\\WORK\\A.BAK 0", "D:\\WORK\\B.BAK 0",
                                                         "D:\\WORK\\A.BAK 2"}));
    EXPECT_FALSE(drives.Exists("D:\\WORK\\A.BAK"));
    EXPECT_FALSE(drives.Exists("D:\\WORK\\B.BAK"));
  }
}

}  // namespace
}  // namespace kolv
