// Whole runs: which way the deletion is confirmed for each combination of /I
// and /N, and what an empty search shows and how its pause ends. Every case
// runs on in-memory drives and on a temp directory on the host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cell_screen.h"
#include "support/screen_dump.h"
#include "verify_fixture.h"

namespace kolv {
namespace {

// Whole top frame rows as TitleRow gives them: the title and its dashes fill 69 cells between the
// corners, here 21 + 48, in FileTitle 28 + 41.
const char ListTitle[] =
    "     ┌ Files To Be Deleted ────────────────────────────────────────────────┐";
const char FileTitle[] =
    "     ┌ Verify Files To Be Deleted ─────────────────────────────────────────┐";

// DumpScreen ends each row with a line break and leaves out trailing blanks, so a dump of nothing
// but ScreenRows line breaks means that no row shows anything.
bool ScreenIsClosed() { return DumpScreen(Screen()) == std::string(ScreenRows, '\n'); }

// With a null title the question is not looked at either. When keys runs out the program meets the
// end of input, so an empty string is a run without an answer.
struct ModeCase {
  const char* name;
  const char* tail;
  const char* keys;
  const char* title;     // of the work window at the first wait; nullptr: no wait at all
  const char* question;  // the last text row at the first wait
  bool deleted;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModeChoice : public ::testing::TestWithParam<std::tuple<Backend, ModeCase>> {};

// A.BAK and B.BAK match the filespec and must share one fate, while C.TXT must stay in every case.
// Exit code 0 is expected also when the deletion is refused or no answer comes.
TEST_P(ModeChoice, ConfirmsAsTheSwitchesSay) {
  const auto& [backend, c] = GetParam();
  VerifyDrives drives(backend);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\B.BAK");
  drives.AddFile("D:\\WORK\\C.TXT");
  KolvResult result = RunOn(drives, c.tail, c.keys);

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  if (c.title == nullptr) {
    EXPECT_TRUE(result.waits.empty()) << "no question is asked";
  } else {
    ASSERT_FALSE(result.waits.empty());
    EXPECT_EQ(TitleRow(result.waits[0]), c.title);
    std::vector<std::string> rows = WorkRows(result.waits[0]);
    std::string last;
    // Blank rows come back as empty strings, so the last one that is not empty holds the question,
    // wherever the list above it ends.
    for (const std::string& row : rows)
      if (!row.empty()) last = row;
    EXPECT_EQ(last, c.question);
  }
  EXPECT_EQ(drives.Exists("D:\\WORK\\A.BAK"), !c.deleted);
  EXPECT_EQ(drives.Exists("D:\\WORK\\B.BAK"), !c.deleted);
  EXPECT_TRUE(drives.Exists("D:\\WORK\\C.TXT"));
  EXPECT_TRUE(ScreenIsClosed()) << DumpScreen(Screen());
}

// With /I each of the two matching files takes a key of its own, hence "yy" and "nn"; the list
// question takes a single key for both. The /I rows name A.BAK only, since the first wait comes
// before B.BAK is reached. Switches stand on either side of the filespec and in both orders.
const ModeCase ModeCases[] = {
    {"list_yes", "*.BAK", "y", ListTitle, "Delete these files? [Y/N]", true},
    {"list_no", "*.BAK", "n", ListTitle, "Delete these files? [Y/N]", false},
    {"list_end_of_input", "*.BAK", "", ListTitle, "Delete these files? [Y/N]", false},
    {"no_verify", "*.BAK /N", "", nullptr, nullptr, true},
    {"no_verify_lower_case", "/n *.BAK", "", nullptr, nullptr, true},
    {"individual", "*.BAK /I", "yy", FileTitle, "   A.BAK        - Delete? [Y/N/Q]", true},
    {"individual_with_no_verify", "*.BAK /I /N", "yy", FileTitle,
     "   A.BAK        - Delete? [Y/N/Q]", true},
    {"individual_with_no_verify_answered_n", "/n /i *.BAK", "nn", FileTitle,
     "   A.BAK        - Delete? [Y/N/Q]", false},
    // Without an answer /I /N deletes nothing: /N is not consulted.
    {"individual_with_no_verify_end_of_input", "*.BAK /N /I", "", FileTitle,
     "   A.BAK        - Delete? [Y/N/Q]", false},
};

INSTANTIATE_TEST_SUITE_P(Switches, ModeChoice, OnBothBackends(ModeCases), BackendCaseName());

// The x after the n must still be unread at the end, so unreadKeys is 1. Erases is checked rather
// than Exists because it would also show an Erase that was tried and failed.
TEST(ModeChoice, AfterNoTheRunEndsWithoutAnotherWait) {
  VerifyDrives drives(Backend::Memory);
  drives.AddFile("D:\\WORK\\A.BAK");
  KolvResult result = RunOn(drives, "*.BAK", "nx");
  EXPECT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(result.unreadKeys, 1u) << "nothing more is read after N";
  EXPECT_TRUE(drives.Erases().empty());
}

// The virtual drives as file services that trash, the work window's title
// row kept at the first Erase.
class TitleWatch : public ForwardingFiles {
 public:
  // The trashing flag changes only what Trashing answers. Erase still goes on to the inner drives,
  // so the trashing cases test what the screen says, not where the file ends up.
  TitleWatch(FileServices& inner, bool trashing) : ForwardingFiles(inner), trashing_(trashing) {}
  bool Trashing() const override { return trashing_; }
  int Erase(const char* name) override {
    // Read before the forwarded call, while the screen is as the program left it for this Erase.
    // An empty atErase marks that no Erase has come yet, so later ones leave the first title
    // alone.
    if (atErase.empty()) atErase = TitleRow(DumpScreen(Screen()));
    return ForwardingFiles::Erase(name);
  }
  std::string atErase;

 private:
  bool trashing_;
};

// Each title as the top frame row shows it: the same length either way, so
// nothing on the screen moves.
std::string TitleFrame(const std::string& title) {
  // title.size() counts bytes as cells, so the title has to be plain ASCII. " Deleting ... " has
  // 14 characters and gets 55 dashes. The dash is several bytes long in UTF-8, which is why it is
  // appended as a string in a loop and not as a repeated char.
  std::string edge;
  for (std::size_t cells = title.size(); cells < 69; ++cells) edge += "─";
  return "     ┌" + title + edge + "┐";
}

struct TitleCase {
  const char* name;
  const char* tail;
  const char* keys;
  bool trashing;
  const char* atWait;   // the title at the first wait; nullptr: no wait
  const char* atErase;  // the title at the first Erase
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class Titles : public ::testing::TestWithParam<TitleCase> {};

// The watch refers to drives during the run, so drives is declared first and destroyed last. The
// file is gone in the trashing cases too, as TitleWatch passes each Erase on.
TEST_P(Titles, SayWhereTheFilesGo) {
  const TitleCase& c = GetParam();
  VirtualDrives drives;
  drives.AddDrive('D', "\\WORK");
  drives.AddFile("D:\\WORK\\A.BAK");
  TitleWatch files(drives, c.trashing);
  KolvResult result = RunKolvInProcess(c.tail, &files, c.keys);
  EXPECT_EQ(result.exitCode, 0);
  if (c.atWait == nullptr) {
    EXPECT_TRUE(result.waits.empty());
  } else {
    ASSERT_FALSE(result.waits.empty());
    EXPECT_EQ(TitleRow(result.waits[0]), TitleFrame(c.atWait));
  }
  // Also proves that an Erase took place: without one atErase would be empty, which no frame row
  // is.
  EXPECT_EQ(files.atErase, TitleFrame(c.atErase));
  EXPECT_FALSE(drives.Exists("D:\\WORK\\A.BAK"));
}

// After the list question the title changes to say that the work is under way; with /I it stays as
// it was at the question; with /N there is no wait, so only the title at the Erase is compared.
INSTANTIATE_TEST_SUITE_P(
    Modes, Titles,
    ::testing::Values(
        TitleCase{"list", "*.BAK", "y", false, " Files To Be Deleted ", " Deleting ... "},
        TitleCase{"individual", "*.BAK /I", "y", false, " Verify Files To Be Deleted ",
                  " Verify Files To Be Deleted "},
        TitleCase{"no_verify", "*.BAK /N", "", false, nullptr, " Deleting ... "},
        TitleCase{"list_trashing", "*.BAK", "y", true, " Files To Be Trashed ", " Trashing ... "},
        TitleCase{"individual_trashing", "*.BAK /I", "y", true, " Verify Files To Be Trashed ",
                  " Verify Files To Be Trashed "},
        TitleCase{"no_verify_trashing", "*.BAK /N", "", true, nullptr, " Trashing ... "}),
    [](const auto& info) { return std::string(info.param.name); });

class EmptyList : public ::testing::TestWithParam<Backend> {};

TEST_P(EmptyList, FollowsTheSearchRowsAfterOneEmptyRow) {
  VerifyDrives drives(GetParam());
  drives.AddFile("D:\\WORK\\A.TXT");
  drives.AddFile("D:\\WORK\\OLD\\C.TXT");
  KolvResult result = RunOn(drives, "*.BAK /S", "x");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(result.waits[0], ScreenText(R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌ Searching for D:\WORK\*.BAK in current and subdirectories ──────────┐
     │D:\WORK\                                                             │
     │D:\WORK\OLD\                                                         │
     │                                                                     │
     │No files found ... Press any key                                     │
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
  EXPECT_TRUE(drives.Erases().empty());
  EXPECT_TRUE(drives.Exists("D:\\WORK\\A.TXT"));
  EXPECT_TRUE(ScreenIsClosed());
}

// Without a filespec there is no searching title and no directory row, so the empty row is the
// window's first. A.BAK must still be there: /S alone does not stand for all files.
TEST_P(EmptyList, WithSwitchesOnlyStandsOnTheSecondRowOfAnUntitledWindow) {
  VerifyDrives drives(GetParam());
  drives.AddFile("D:\\WORK\\A.BAK");
  KolvResult result = RunOn(drives, "/S", "x");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(result.waits[0], ScreenText(R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌─────────────────────────────────────────────────────────────────────┐
     │                                                                     │
     │No files found ... Press any key                                     │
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
  EXPECT_TRUE(drives.Exists("D:\\WORK\\A.BAK"));
}

TEST_P(EmptyList, ScrollsWhenTheSearchRowsReachTheLastRow) {
  // Thirteen directory rows leave the output on the last row: the line end
  // scrolls the window and the message takes the last row.
  VerifyDrives drives(GetParam());
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) {
    // The zero padding makes name order and creation order the same, SUB09 before SUB10, so
    // expected fits either.
    std::string dir = "D:\\WORK\\SUB" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    drives.AddDirectory(dir);
    expected.push_back(dir + "\\");
  }
  expected.push_back("");
  expected.push_back("No files found ... Press any key");
  KolvResult result = RunOn(drives, "*.BAK /S", "x");
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(WorkRows(result.waits[0]), expected);
}

INSTANTIATE_TEST_SUITE_P(Backends, EmptyList,
                         ::testing::Values(Backend::Memory, Backend::Host),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

// keys is a std::string because a function key starts with a zero byte, which would end a C
// string. unread is the number of keys that must be left after the pause.
struct PauseKeys {
  const char* name;
  std::string keys;
  std::size_t unread;
};

void PrintTo(const PauseKeys& c, std::ostream* os) { *os << c.name; }

class EmptyListPause : public ::testing::TestWithParam<PauseKeys> {};

// One whole keystroke ends the pause, a function key with its second code;
// nothing after it is read.
TEST_P(EmptyListPause, EndsOnOneWholeKeystroke) {
  VerifyDrives drives(Backend::Memory);
  KolvResult result = RunOn(drives, "*.BAK", GetParam().keys);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(result.unreadKeys, GetParam().unread);
  EXPECT_TRUE(ScreenIsClosed());
}

// The lengths are given by hand because a string built from the bare literal would stop at the
// leading zero byte. In page_down_then_more the pause takes two of the three bytes, so y is left
// and unread is 1. With no key at all the end of input ends the pause, after the same single wait.
INSTANTIATE_TEST_SUITE_P(Keys, EmptyListPause,
                         ::testing::Values(PauseKeys{"letter", "x", 0},
                                           PauseKeys{"letter_then_more", "xy", 1},
                                           PauseKeys{"enter", "\r", 0},
                                           PauseKeys{"f1", std::string("\0\x3b", 2), 0},
                                           PauseKeys{"page_down_then_more",
                                                     std::string("\0\x51y", 3), 1},
                                           PauseKeys{"end_of_input", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
