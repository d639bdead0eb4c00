// The search step on in-memory drives: each command line's titles, what the
// file list holds afterwards and in what order, and the rows the walks leave.

#include "search/search_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/outcome.h"
#include "platform/virtual/virtual_drives.h"
#include "search_flow.h"
#include "support/file_list_text.h"
#include "support/in_process.h"
#include "support/screen_dump.h"
#include "support/work_window.h"

namespace kolv {
namespace {

// The work window's title: the top frame row between its corners, without
// the top-edge characters after the title.
std::string Title() {
  std::string title;
  for (int column = 6; column <= 74; ++column)
    title += static_cast<char>(CharAt(Screen(), column, 5));
  title.erase(title.find_last_not_of('\xC4') + 1);
  return title;
}

// "\DIR00001\DIR00002..." : `count` components of 8 characters.
std::string Components(int count) {
  std::string path;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "\\DIR%05d", i);
    path += name;
  }
  return path;
}

// Current drive D:, current directory \WORK.
void Tree(VirtualDrives& drives) {
  drives.AddDrive('D', "\\WORK");
  drives.AddFile("D:\\ROOT.BAK");
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\T.TMP");
  drives.AddFile("D:\\WORK\\B.BAK");
  drives.AddFile("D:\\WORK\\OLD\\X.BAK");
  drives.AddFile("D:\\WORK\\OLD\\Y.TMP");
  drives.AddFile("D:\\TMP\\Z.BAK");
  drives.AddDrive('E');
  drives.AddFile("E:\\E.BAK");
  drives.SetCurrentDrive('D');
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override { Tree(drives); }

  // The start-up and the main flow up to the end of the search.
  void Search(const char* tail) {
    StartTestPlatform(1 << 20, tail, &drives);
    RunSearchStep(list);
  }

  VirtualDrives drives;
  FileList list;
};

struct SearchCase {
  const char* name;
  const char* tail;
  const char* title;  // the last title set; "" for none
  const char* list;
  std::vector<std::string> rows;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << '"' << c.tail << '"'; }

class SearchCases : public SearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, TitlesListAndRows) {
  const SearchCase& c = GetParam();
  Search(c.tail);
  EXPECT_EQ(Title(), c.title);
  EXPECT_EQ(FileListText(list), c.list);
  EXPECT_EQ(WorkRows(Screen()), Rows(c.rows));
  EXPECT_EQ(TestOutput(), "");
  EXPECT_EQ(drives.Erased(), std::vector<std::string>{}) << "the search deletes nothing";
}

const char AllBak[] = "D:\\:ROOT.BAK;D:\\WORK\\:A.BAK,B.BAK;D:\\WORK\\OLD\\:X.BAK;D:\\TMP\\:Z.BAK";
const std::vector<std::string> AllBakRows = {"D:\\ROOT.BAK", "D:\\WORK\\B.BAK",
                                             "D:\\WORK\\OLD\\X.BAK", "D:\\TMP\\Z.BAK"};

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SearchCases,
    ::testing::Values(
        SearchCase{"current_directory", "*.BAK", " Searching for D:\\WORK\\*.BAK ",
                   "D:\\WORK\\:A.BAK,B.BAK", {"D:\\WORK\\B.BAK"}},
        SearchCase{"subdirectories", "*.BAK /S",
                   " Searching for D:\\WORK\\*.BAK in current and subdirectories ",
                   "D:\\WORK\\:A.BAK,B.BAK;D:\\WORK\\OLD\\:X.BAK",
                   {"D:\\WORK\\B.BAK", "D:\\WORK\\OLD\\X.BAK"}},
        SearchCase{"switch_in_the_word", "*.BAK/S",
                   " Searching for D:\\WORK\\*.BAK in current and subdirectories ",
                   "D:\\WORK\\:A.BAK,B.BAK;D:\\WORK\\OLD\\:X.BAK",
                   {"D:\\WORK\\B.BAK", "D:\\WORK\\OLD\\X.BAK"}},
        SearchCase{"all_directories", "*.BAK /S /R", " Searching for *.BAK in all directories ",
                   AllBak, AllBakRows},
        SearchCase{"all_directories_ignore_the_directory", "\\TMP\\*.BAK /S /R",
                   " Searching for *.BAK in all directories ", AllBak, AllBakRows},
        SearchCase{"directory_name_in_all_directories", "OLD /S /R",
                   " Searching for *.* in all directories ",
                   "D:\\:ROOT.BAK;D:\\WORK\\:A.BAK,T.TMP,B.BAK;D:\\WORK\\OLD\\:X.BAK,Y.TMP;"
                   "D:\\TMP\\:Z.BAK",
                   {"D:\\ROOT.BAK", "D:\\WORK\\B.BAK", "D:\\WORK\\OLD\\Y.TMP", "D:\\TMP\\Z.BAK"}},
        SearchCase{"root_without_subdirectories", "*.BAK /R", " Searching for D:\\WORK\\*.BAK ",
                   "D:\\WORK\\:A.BAK,B.BAK", {"D:\\WORK\\B.BAK"}},
        SearchCase{"comma_separated_in_order", "*.BAK,*.TMP", " Searching for D:\\WORK\\*.TMP ",
                   "D:\\WORK\\:A.BAK,B.BAK;D:\\WORK\\:T.TMP",
                   {"D:\\WORK\\B.BAK", "D:\\WORK\\T.TMP"}},
        SearchCase{"blank_separated_in_order", "*.BAK *.TMP", " Searching for D:\\WORK\\*.TMP ",
                   "D:\\WORK\\:A.BAK,B.BAK;D:\\WORK\\:T.TMP",
                   {"D:\\WORK\\B.BAK", "D:\\WORK\\T.TMP"}},
        SearchCase{"same_directory_twice", "*.BAK A*.*", " Searching for D:\\WORK\\A*.* ",
                   "D:\\WORK\\:A.BAK,B.BAK;D:\\WORK\\:A.BAK",
                   {"D:\\WORK\\B.BAK", "D:\\WORK\\A.BAK"}},
        SearchCase{"bare_directory_name", "old", " Searching for D:\\WORK\\OLD\\*.* ",
                   "D:\\WORK\\OLD\\:X.BAK,Y.TMP", {"D:\\WORK\\OLD\\Y.TMP"}},
        SearchCase{"parent_directory", "..\\TMP\\*.BAK", " Searching for D:\\TMP\\*.BAK ",
                   "D:\\TMP\\:Z.BAK", {"D:\\TMP\\Z.BAK"}},
        SearchCase{"other_drive", "e:*.bak /s", " Searching for E:\\*.BAK in current and subdirectories ",
                   "E:\\:E.BAK", {"E:\\E.BAK"}},
        SearchCase{"missing_drive_then_the_next", "Q:\\*.BAK *.BAK",
                   " Searching for D:\\WORK\\*.BAK ", "D:\\WORK\\:A.BAK,B.BAK",
                   {"Q:\\", "D:\\WORK\\B.BAK"}},
        SearchCase{"nothing_matches", "*.XYZ /S",
                   " Searching for D:\\WORK\\*.XYZ in current and subdirectories ", "",
                   {"D:\\WORK\\", "D:\\WORK\\OLD\\"}},
        SearchCase{"overlong_word_searches_nothing",
                   "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.BAK",
                   " Searching for D:\\WORK\\AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "",
                   {"D:\\WORK\\"}},
        SearchCase{"switch_alone", "/S", "", "", {}},
        SearchCase{"switches_alone", "/S /N", "", "", {}},
        SearchCase{"empty_switches", "// /", "", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, UntitledWindowKeepsItsWholeTopEdge) {
  Search("/S");
  std::string edge;
  for (int i = 0; i < 69; ++i) edge += "─";
  EXPECT_EQ(DumpRegion(Screen(), 5, 5, 75, 5), "┌" + edge + "┐\n");
}

struct TitleCase {
  const char* name;
  const char* currentDir;
  const char* tail;
  const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << '"' << c.tail << '"'; }

class LongTitles : public ::testing::TestWithParam<TitleCase> {};

// A title longer than 64 characters is cut at 64, losing the end of the
// scope and the closing blank; the window shows all 64.
TEST_P(LongTitles, AreCutAtSixtyFourCharacters) {
  const TitleCase& c = GetParam();
  VirtualDrives drives;
  drives.AddDrive('D', c.currentDir);
  StartTestPlatform(1 << 20, c.tail, &drives);
  FileList list;
  RunSearchStep(list);
  ASSERT_EQ(std::string(c.title).size(), 64u);
  EXPECT_EQ(Title(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, LongTitles,
    ::testing::Values(
        TitleCase{"scope_cut", "\\WORK\\LONGER", "*.BAK /S",
                  " Searching for D:\\WORK\\LONGER\\*.BAK in current and subdirectorie"},
        TitleCase{"closing_blank_cut", "\\WORK\\LONGE", "*.BAK /S",
                  " Searching for D:\\WORK\\LONGE\\*.BAK in current and subdirectories"},
        TitleCase{"all_directories_cut", "\\", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ.TXT /S /R",
                  " Searching for ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ.TXT in all d"},
        TitleCase{"filespec_cut", "\\DIR00001\\DIR00002\\DIR00003\\DIR00004\\DIR00005",
                  "*.BAK",
                  " Searching for D:\\DIR00001\\DIR00002\\DIR00003\\DIR00004\\DIR00005\\*"}),
    [](const auto& info) { return std::string(info.param.name); });

// A start directory whose search text would not fit: its row, and nothing
// searched there, though files are there to find.
TEST_F(SearchTest, LongStartDirectoryShowsItsRowAndSearchesNothing) {
  const std::string dir = Components(27) + "\\AAAAA";  // "D:" + it + "\" is 252
  drives.SetCurrentDirectory('D', dir);
  drives.AddFile("D:" + dir + "\\A.BAK");
  drives.AddFile("D:" + dir + "\\SUB\\B.BAK");
  Search("*.BAK /S");
  EXPECT_EQ(FileListText(list), "");
  EXPECT_EQ(WorkRows(Screen()), Rows({SearchRowPath("D:" + dir + "\\")}));
  EXPECT_EQ(Outcome().NotSearched, 1u);
}

// A filespec on a drive without a current directory ends the run as it
// is resolved: the ones before it are searched, nothing is deleted, and the
// windows stay with the earlier search's title and rows.
TEST(SearchFatal, DriveWithoutCurrentDirectoryEndsTheRunAfterEarlierSearches) {
  VirtualDrives drives;
  Tree(drives);
  KolvResult result = RunKolvInProcess("*.BAK Q:*.BAK", &drives, "yyyy");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "GetDir : invalid drive\n");
  EXPECT_TRUE(result.waits.empty());
  EXPECT_EQ(drives.Erased(), std::vector<std::string>{});
  EXPECT_TRUE(drives.Exists("D:\\WORK\\A.BAK"));
  EXPECT_EQ(Title(), " Searching for D:\\WORK\\*.BAK ");
  EXPECT_EQ(WorkRows(Screen())[0].rfind("D:\\WORK\\B.BAK", 0), 0u);
}

// The heap running out while the search adds its nodes ends the run before
// any question is asked or anything deleted.
TEST(SearchFatal, HeapExhaustedDuringTheSearchDeletesNothing) {
  VirtualDrives drives;
  Tree(drives);
  for (int i = 0; i < 400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "D:\\WORK\\F%03d.BAK", i);
    drives.AddFile(name);
  }
  KolvRun run;
  run.commandTail = "*.BAK /S /N";
  run.files = &drives;
  run.keys = "yy";
  run.heap = 16 * 1024;
  KolvResult result = RunKolvInProcess(run);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Storage, Fatal error : Heap overflow\n");
  EXPECT_EQ(result.unreadKeys, 2u);
  EXPECT_EQ(drives.Erased(), std::vector<std::string>{});
  EXPECT_EQ(Title(), " Searching for D:\\WORK\\*.BAK in current and subdirectories ");
}

// The whole program: a search that found nothing leaves its title and its
// rows on the screen when the message comes below them (the whole screen is
// verify_and_delete_test's).
TEST(SearchRun, RowsAndTitleStayWhenNothingWasFound) {
  VirtualDrives drives;
  Tree(drives);
  KolvResult result = RunKolvInProcess("*.XYZ /S", &drives, "x");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.waits.size(), 1u);
  EXPECT_EQ(TitleRow(result.waits[0]),
            "     ┌ Searching for D:\\WORK\\*.XYZ in current and subdirectories ──────────┐");
  EXPECT_EQ(WorkRows(result.waits[0]),
            Rows({"D:\\WORK\\", "D:\\WORK\\OLD\\", "", "No files found ... Press any key"}));
}

// Switches alone search nothing: the window stays untitled and nothing is
// written, so the message stands on its second row.
TEST(SearchRun, SwitchesAloneSearchNothing) {
  VirtualDrives drives;
  Tree(drives);
  KolvResult result = RunKolvInProcess("/S /R", &drives, "x");
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(result.waits.size(), 1u);
  std::string edge;
  for (int i = 0; i < 69; ++i) edge += "─";
  EXPECT_EQ(TitleRow(result.waits[0]), "     ┌" + edge + "┐");
  EXPECT_EQ(WorkRows(result.waits[0]), Rows({"", "No files found ... Press any key"}));
  EXPECT_EQ(drives.Erased(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kolv
