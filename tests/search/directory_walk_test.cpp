// The directory walk against in-memory drives: what reaches the file list and
// in what order, which directories are searched and with which masks, and the
// rows the walk leaves in the work window.

#include "search/directory_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "common/program_state.h"
#include "platform/cell_screen.h"
#include "platform/outcome.h"
#include "platform/virtual/virtual_drives.h"
#include "screen/screen_layout.h"
#include "support/file_list_text.h"
#include "support/file_service_doubles.h"
#include "support/in_process.h"
#include "support/screen_dump.h"
#include "support/work_window.h"

namespace kolv {
namespace {

// Passes everything on, keeping each find first's pattern and mask.
class RecordingFiles : public ForwardingFiles {
 public:
  explicit RecordingFiles(FileServices& inner) : ForwardingFiles(inner) {}
  // The search is noted before it is passed on, so one that finds nothing is kept too: a missing
  // directory still leaves its entries in `searches`. Find next is not overridden here, so
  // continuing a search adds no entry.
  int FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) override {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", mask);
    searches.push_back(std::string(pattern) + " " + hex);
    return ForwardingFiles::FindFirst(pattern, mask, rec);
  }

  std::vector<std::string> searches;
};

// The work window's top frame row.
std::string TopFrame() { return DumpRegion(Screen(), 5, 5, 75, 5); }

// N is deduced from the array, so the copy is bounded by the real size of the destination and a
// bare pointer does not compile. Text of exactly N characters fills the array and leaves no NUL,
// which the 255-character case relies on.
template <std::size_t N>
void Fill(char (&dst)[N], const std::string& text) {
  CopyText(dst, N, text.c_str(), text.size());
}

// "\NAME0001\NAME0002..." : `count` components of 8 characters.
std::string Components(int count, const char* stem = "DIR") {
  std::string path;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    // The default stem and five digits give 8 characters, 9 with the backslash. The length sums in
    // the tests below rest on this: "D:" and 27 components make 2 + 243 = 245. No backslash
    // follows the last component, so callers add their own.
    std::snprintf(name, sizeof name, "%s%05d", stem, i);
    path += '\\';
    path += std::string(name).substr(0, 8);
  }
  return path;
}

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives.AddDrive('D', "\\WORK");
    // The platform gets `files`, not `drives`: handed the drives directly, the walk would run the
    // same but leave `searches` empty.
    StartTestPlatform(1 << 20, "", &files);
    OpenScreen(list);
    Program().Options = OptionFlags{};
  }

  // Sets the subdirectory option on each call and hands over full-size arrays, as the walk takes
  // its texts. Nothing is cleared first: a test that walks twice must dispose of the list and
  // empty `searches` itself.
  void Walk(const std::string& dir, const std::string& pattern, bool subdirs) {
    Program().Options.IncludeSubdirs = subdirs;
    char d[PathSize], p[PathSize];
    Fill(d, dir);
    Fill(p, pattern);
    WalkDirectory(d, p, list);
  }

  // Declared before `files`, which is built on it; members are constructed in this order.
  VirtualDrives drives;
  RecordingFiles files{drives};
  FileList list;
};

// The typical tree: two matches and a subdirectory holding a third.
void WorkTree(VirtualDrives& d) {
  d.AddFile("D:\\WORK\\A.BAK");
  d.AddFile("D:\\WORK\\NOTES.TXT");
  d.AddFile("D:\\WORK\\B.BAK");
  d.AddFile("D:\\WORK\\OLD\\X.BAK");
}

struct WalkCase {
  // Also becomes part of the generated test name, so it may hold only letters, digits and
  // underscores and must be unique in its suite.
  const char* name;
  std::function<void(VirtualDrives&)> tree;
  const char* dir;
  const char* pattern;
  bool subdirs;
  // Directories stand in walk order as path, colon and names with commas between, and a semicolon
  // parts one directory from the next. A directory that was searched without a match is absent
  // here, though it still has its row.
  std::string list;                    // FileListText() of the file list
  // One row for each directory walked. The names found replace one another on it, so it ends with
  // the last match, or with the bare path when there was none.
  std::vector<std::string> rows;       // the work window from its first row
  std::vector<std::string> searches;   // every find first, in order
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the raw
// bytes of the case.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkCases : public WalkTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkCases, ListsRowsAndSearches) {
  const WalkCase& c = GetParam();
  c.tree(drives);
  Walk(c.dir, c.pattern, c.subdirs);
  EXPECT_EQ(FileListText(list), c.list);
  EXPECT_EQ(WorkRows(Screen()), Rows(c.rows));
  EXPECT_EQ(files.searches, c.searches);
  EXPECT_EQ(TestOutput(), "") << "a walk never reports anything";
  // The output position waits at column 1 of the row below the last one.
  EXPECT_EQ(Screen().CursorColumn, 6);
  // The window's first inner row is 6, so two rows leave the position at row 8. This holds only
  // while the rows fit without scrolling and no name wraps.
  EXPECT_EQ(Screen().CursorRow, 6 + static_cast<int>(c.rows.size()));
}

// Each directory is searched with the given pattern under mask 06, then, when subdirectories are
// wanted, with "*.*" under mask 16 to find them. A start directory that does not exist still makes
// both searches and leaves its row.
INSTANTIATE_TEST_SUITE_P(
    Trees, WalkCases,
    ::testing::Values(
        WalkCase{"work_with_subdirectories", WorkTree, "D:\\WORK\\", "*.BAK", true,
                 "D:\\WORK\\:A.BAK,B.BAK;D:\\WORK\\OLD\\:X.BAK",
                 {"D:\\WORK\\B.BAK", "D:\\WORK\\OLD\\X.BAK"},
                 {"D:\\WORK\\*.BAK 06", "D:\\WORK\\*.* 16", "D:\\WORK\\OLD\\*.BAK 06",
                  "D:\\WORK\\OLD\\*.* 16"}},
        WalkCase{"work_alone", WorkTree, "D:\\WORK\\", "*.BAK", false,
                 "D:\\WORK\\:A.BAK,B.BAK",
                 {"D:\\WORK\\B.BAK"},
                 {"D:\\WORK\\*.BAK 06"}},
        WalkCase{"platform_order_not_sorted",
                 [](VirtualDrives& d) {
                   // Names are added out of alphabetical order, and ZDIR before ADIR, so a walk
                   // that sorted files or directories would give another list.
                   d.AddFile("D:\\WORK\\ZED.BAK");
                   d.AddDirectory("D:\\WORK\\ZDIR");
                   d.AddFile("D:\\WORK\\ALPHA.BAK");
                   d.AddFile("D:\\WORK\\ZDIR\\Z.BAK");
                   d.AddFile("D:\\WORK\\ADIR\\A.BAK");
                 },
                 "D:\\WORK\\", "*.BAK", true,
                 "D:\\WORK\\:ZED.BAK,ALPHA.BAK;D:\\WORK\\ZDIR\\:Z.BAK;D:\\WORK\\ADIR\\:A.BAK",
                 {"D:\\WORK\\ALPHA.BAK", "D:\\WORK\\ZDIR\\Z.BAK", "D:\\WORK\\ADIR\\A.BAK"},
                 {"D:\\WORK\\*.BAK 06", "D:\\WORK\\*.* 16", "D:\\WORK\\ZDIR\\*.BAK 06",
                  "D:\\WORK\\ZDIR\\*.* 16", "D:\\WORK\\ADIR\\*.BAK 06",
                  "D:\\WORK\\ADIR\\*.* 16"}},
        WalkCase{"depth_first_and_own_files_first",
                 [](VirtualDrives& d) {
                   // DEEP.BAK is added first but listed after MID.BAK, because a directory's own
                   // files come before those below it. B is walked before C, which shows that the
                   // walk finishes a branch before it goes on to the next sibling.
                   d.AddFile("D:\\WORK\\A\\B\\DEEP.BAK");
                   d.AddFile("D:\\WORK\\A\\MID.BAK");
                   d.AddFile("D:\\WORK\\C\\SIDE.BAK");
                 },
                 "D:\\WORK\\", "*.BAK", true,
                 "D:\\WORK\\A\\:MID.BAK;D:\\WORK\\A\\B\\:DEEP.BAK;D:\\WORK\\C\\:SIDE.BAK",
                 {"D:\\WORK\\", "D:\\WORK\\A\\MID.BAK", "D:\\WORK\\A\\B\\DEEP.BAK",
                  "D:\\WORK\\C\\SIDE.BAK"},
                 {"D:\\WORK\\*.BAK 06", "D:\\WORK\\*.* 16", "D:\\WORK\\A\\*.BAK 06",
                  "D:\\WORK\\A\\*.* 16", "D:\\WORK\\A\\B\\*.BAK 06", "D:\\WORK\\A\\B\\*.* 16",
                  "D:\\WORK\\C\\*.BAK 06", "D:\\WORK\\C\\*.* 16"}},
        WalkCase{"subdirectory_without_matches_still_walked",
                 [](VirtualDrives& d) {
                   d.AddFile("D:\\WORK\\A.BAK");
                   d.AddFile("D:\\WORK\\EMPTY\\NOTE.TXT");
                   d.AddFile("D:\\WORK\\EMPTY\\DEEP\\Y.BAK");
                 },
                 "D:\\WORK\\", "*.BAK", true,
                 "D:\\WORK\\:A.BAK;D:\\WORK\\EMPTY\\DEEP\\:Y.BAK",
                 {"D:\\WORK\\A.BAK", "D:\\WORK\\EMPTY\\", "D:\\WORK\\EMPTY\\DEEP\\Y.BAK"},
                 {"D:\\WORK\\*.BAK 06", "D:\\WORK\\*.* 16", "D:\\WORK\\EMPTY\\*.BAK 06",
                  "D:\\WORK\\EMPTY\\*.* 16", "D:\\WORK\\EMPTY\\DEEP\\*.BAK 06",
                  "D:\\WORK\\EMPTY\\DEEP\\*.* 16"}},
        WalkCase{"any_file_listed_only_plain_directories_entered",
                 [](VirtualDrives& d) {
                   d.AddFile("D:\\WORK\\H.BAK", AttrHidden);
                   d.AddFile("D:\\WORK\\S.BAK", AttrSystem);
                   d.AddFile("D:\\WORK\\R.BAK", AttrReadOnly);
                   d.AddFile("D:\\WORK\\HSR.BAK", AttrHidden | AttrSystem | AttrReadOnly);
                   // Matches the pattern by name but is missing from the expected list: a volume
                   // label is not taken as a file.
                   d.AddFile("D:\\WORK\\LABEL.BAK", AttrVolume);
                   // A directory whose name matches the pattern. It is entered like another plain
                   // directory and must not appear among the files.
                   d.AddDirectory("D:\\WORK\\DIR.BAK");
                   d.AddDirectory("D:\\WORK\\HID", AttrHidden);
                   d.AddDirectory("D:\\WORK\\SYS", AttrSystem);
                   d.AddDirectory("D:\\WORK\\ARC", AttrArchive);
                   d.AddDirectory("D:\\WORK\\RO", AttrReadOnly);
                   d.AddDirectory("D:\\WORK\\PLAIN");
                   // Each directory holds a match, so entering one that should be passed over
                   // shows up in the list as well as in the searches.
                   for (const char* dir : {"HID", "SYS", "ARC", "RO", "PLAIN"})
                     d.AddFile(std::string("D:\\WORK\\") + dir + "\\X.BAK");
                 },
                 "D:\\WORK\\", "*.BAK", true,
                 "D:\\WORK\\:H.BAK,S.BAK,R.BAK,HSR.BAK;D:\\WORK\\PLAIN\\:X.BAK",
                 {"D:\\WORK\\HSR.BAK", "D:\\WORK\\DIR.BAK\\", "D:\\WORK\\PLAIN\\X.BAK"},
                 {"D:\\WORK\\*.BAK 06", "D:\\WORK\\*.* 16", "D:\\WORK\\DIR.BAK\\*.BAK 06",
                  "D:\\WORK\\DIR.BAK\\*.* 16", "D:\\WORK\\PLAIN\\*.BAK 06",
                  "D:\\WORK\\PLAIN\\*.* 16"}},
        WalkCase{"missing_directory",
                 WorkTree, "D:\\WORK\\NOPE\\", "*.BAK", true, "",
                 {"D:\\WORK\\NOPE\\"},
                 {"D:\\WORK\\NOPE\\*.BAK 06", "D:\\WORK\\NOPE\\*.* 16"}},
        WalkCase{"wildcard_in_a_directory", WorkTree, "D:\\WORK\\OL*\\", "*.*", true, "",
                 {"D:\\WORK\\OL*\\"},
                 {"D:\\WORK\\OL*\\*.* 06", "D:\\WORK\\OL*\\*.* 16"}},
        WalkCase{"missing_drive", WorkTree, "Q:\\", "*.BAK", true, "",
                 {"Q:\\"},
                 {"Q:\\*.BAK 06", "Q:\\*.* 16"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both names are written on the same row. Without clearing the rest of the row, A.BAK over
// LONGNAME.BAK would read A.BAKAME.BAK.
TEST_F(WalkTest, RowKeepsNoTraceOfALongerEarlierName) {
  drives.AddFile("D:\\WORK\\LONGNAME.BAK");
  drives.AddFile("D:\\WORK\\A.BAK");
  Walk("D:\\WORK\\", "*.BAK", false);
  EXPECT_EQ(WorkRows(Screen()), Rows({"D:\\WORK\\A.BAK"}));
}

TEST_F(WalkTest, RowsScrollOnceTheWindowIsFull) {
  for (int i = 1; i <= 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "D:\\WORK\\SUB%02d\\F%02d.BAK", i, i);
    drives.AddFile(name);
  }
  SetWindowTitle(Program().WorkWindow, " Title ");
  // Taken before the walk, to be compared afterwards: scrolling must move only the inside of the
  // work window.
  const std::string banner = DumpRegion(Screen(), 5, 1, 75, 3);

  Walk("D:\\WORK\\", "*.BAK", true);

  // 21 rows written, each with its line end: the last 13 stand above the
  // empty row where output goes on.
  std::vector<std::string> expected;
  for (int i = 8; i <= 20; ++i) {
    char row[32];
    std::snprintf(row, sizeof row, "D:\\WORK\\SUB%02d\\F%02d.BAK", i, i);
    expected.push_back(row);
  }
  EXPECT_EQ(WorkRows(Screen()), Rows(expected));
  EXPECT_EQ(Screen().CursorRow, 19);
  // Frame, title and banner stay where they were.
  std::string edge;
  // The window is 69 columns wide inside and the title with its blanks takes 7, which leaves 62
  // line characters. The bottom edge has no title, so it gets those 7 back.
  for (int i = 0; i < 69 - 7; ++i) edge += "─";
  EXPECT_EQ(TopFrame(), "┌ Title " + edge + "┐\n");
  EXPECT_EQ(DumpRegion(Screen(), 5, 20, 75, 20), "└" + edge + "───────┘\n");
  EXPECT_EQ(DumpRegion(Screen(), 5, 1, 75, 3), banner);
  // Scrolled-off rows lose nothing from the list.
  EXPECT_EQ(FileListText(list).rfind("D:\\WORK\\SUB01\\:F01.BAK;D:\\WORK\\SUB02\\:F02.BAK;", 0), 0u);
}

TEST_F(WalkTest, PathAndNameWiderThanTheWindowContinueOnTheNextRow) {
  // 61 characters of path: a search row shows it whole, as every path of 64
  // or fewer, and a long name wraps after it.
  const std::string dir = "D:\\WORK" + Components(5) + "\\ABCDEFG\\";
  ASSERT_EQ(dir.size(), 61u);
  drives.AddFile(dir + "LONGNAME.TXT");
  Walk(dir, "*.*", false);
  EXPECT_EQ(FileListText(list), dir + ":LONGNAME.TXT");
  // 61 characters of path leave 8 of the 69 columns, just enough for LONGNAME; the extension goes
  // to the next row.
  EXPECT_EQ(WorkRows(Screen()), Rows({dir + "LONGNAME", ".TXT"}));
}

// A path and name that fill a row exactly leave the output position on the
// next row, so the line end after them leaves that row empty.
TEST_F(WalkTest, RowThatFillsTheWidthExactlyLeavesAnEmptyRowBelowIt) {
  const std::string dir = "D:\\WORK" + Components(5) + "\\ABC\\";  // 57 characters
  ASSERT_EQ(dir.size() + 12, 69u);
  drives.AddFile(dir + "ABCDEFGH.TXT");
  drives.AddFile("D:\\WORK\\NEXT\\N.TXT");
  Walk("D:\\WORK\\", "*.TXT", true);
  EXPECT_EQ(WorkRows(Screen())[0], "D:\\WORK\\");
  EXPECT_EQ(WorkRows(Screen()).back(), "");
  std::vector<std::string> rows = WorkRows(Screen());
  auto full = std::find(rows.begin(), rows.end(), dir + "ABCDEFGH.TXT");
  ASSERT_NE(full, rows.end());
  // Keeps the two reads below inside the rows if the screen came out shorter than expected.
  ASSERT_LT(full + 2, rows.end());
  EXPECT_EQ(*(full + 1), "");
  EXPECT_EQ(*(full + 2), "D:\\WORK\\NEXT\\N.TXT");
}

struct LongPathCase {
  const char* name;
  std::string dir;          // the start directory
  const char* pattern;
  std::string entered;      // a subdirectory of `dir`, or empty for none
  // The expected result for `entered`, which names the subdirectory tried in either case. It
  // decides the list, the second row and whether NotSearched is 0 or 1.
  bool subdirEntered;
};

void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.name; }

class LongSubdirectories : public WalkTest, public ::testing::WithParamInterface<LongPathCase> {};

// A subdirectory is entered only when its path with both search texts
// (pattern and "*.*") fits in 255 characters; one left out is counted.
TEST_P(LongSubdirectories, EnteredOnlyWhenBothSearchTextsFit) {
  const LongPathCase& c = GetParam();
  const std::string sub = c.dir + c.entered + "\\";
  // TOP and IN have no extension, so they match the pattern of each case, "*." included.
  drives.AddFile(c.dir + "TOP");
  drives.AddFile(sub + "IN");
  Walk(c.dir, c.pattern, true);

  std::string expected = c.dir + ":TOP";
  if (c.subdirEntered) expected += ";" + sub + ":IN";
  EXPECT_EQ(FileListText(list), expected);
  // A recorded entry is the search text plus a blank and two hex digits, hence the 3 characters on
  // top.
  for (const std::string& search : files.searches)
    EXPECT_LE(search.size(), PathSize + 3) << "a search text was cut: " << search;
  // The list alone could not tell an unsearched directory from one searched in vain, so the
  // recorded searches are checked for its path as well.
  bool searchedSub = false;
  for (const std::string& search : files.searches)
    searchedSub = searchedSub || search.rfind(sub, 0) == 0;
  EXPECT_EQ(searchedSub, c.subdirEntered);
  EXPECT_EQ(WorkRows(Screen())[1], c.subdirEntered ? SearchRowPath(sub) + "IN" : "");
  EXPECT_EQ(Outcome().NotSearched, c.subdirEntered ? 0u : 1u);
}

// D:\, 26 components and "A\": 239 characters.
const std::string Deep = "D:" + Components(26) + "\\A\\";

// The sums start from the subdirectory's path with its closing backslash: 239 + 8 + 1 = 248 for
// SUBDIR12 and 239 + 12 + 1 = 252 for LONGER12.DIR. In the last case the start directory has 241
// characters, and 241 + 11 + 1 = 253.
INSTANTIATE_TEST_SUITE_P(
    Paths, LongSubdirectories,
    ::testing::Values(
        // 248 + "*.*" = 251.
        LongPathCase{"short_enough", Deep, "*.*", "SUBDIR12", true},
        // 252 + "*.*" = 255: the search text fits exactly.
        LongPathCase{"pattern_fits_exactly", Deep, "*.*", "LONGER12.DIR", true},
        // 252 + "??*.*" = 257.
        LongPathCase{"pattern_too_long", Deep, "??*.*", "LONGER12.DIR", false},
        // 253 + "*." = 255 but 253 + "*.*" = 256.
        LongPathCase{"all_entries_too_long", "D:" + Components(26) + "\\ABC\\", "*.", "LONGER1.DIR",
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnfitCase {
  const char* name;
  std::string dir;
  const char* pattern;
};

void PrintTo(const UnfitCase& c, std::ostream* os) { *os << c.name; }

class UnfitStart : public WalkTest, public ::testing::WithParamInterface<UnfitCase> {};

// A start directory whose search text would not fit shows its row and
// searches nothing at all: neither its files nor its subdirectories, even
// where "*.*" would still fit after it. It is counted as left out.
TEST_P(UnfitStart, ShowsItsRowAndSearchesNothing) {
  const UnfitCase& c = GetParam();
  // Guards the case itself: with a directory and pattern that fit, the checks below would be
  // testing an ordinary walk.
  ASSERT_GT(c.dir.size() + TextLength(c.pattern, PathSize), PathSize);
  // Both files match "*.BAK" and "*.*", so a search of either directory would put something in the
  // list.
  drives.AddFile(c.dir + "A.BAK");
  drives.AddFile(c.dir + "SUB\\B.BAK");
  Walk(c.dir, c.pattern, true);
  EXPECT_EQ(FileListText(list), "");
  EXPECT_EQ(WorkRows(Screen()), Rows({SearchRowPath(c.dir)}));
  EXPECT_EQ(files.searches, std::vector<std::string>{});
  EXPECT_EQ(Outcome().NotSearched, 1u);
}

// "D:" and 27 components are 245 characters. The first directory has 252: 252 + 5 = 257 is too
// long, while 252 + 3 = 255 would fit. The second has 253, giving 258 and 256. The third has 255
// and fills its array, leaving no place for a NUL.
INSTANTIATE_TEST_SUITE_P(
    Paths, UnfitStart,
    ::testing::Values(UnfitCase{"all_entries_would_fit", "D:" + Components(27) + "\\AAAAA\\", "*.BAK"},
                      UnfitCase{"neither_fits", "D:" + Components(27) + "\\AAAAAA\\", "*.BAK"},
                      UnfitCase{"whole_array", "D:" + Components(27) + "\\ABCDEFGH\\", "*.*"}),
    [](const auto& info) { return std::string(info.param.name); });

// With room for the pattern but not for "*.*", a start directory is searched
// for its files alone without /S, and not at all with it: its subdirectories
// cannot be looked for, so it is left out and counted, never half searched.
TEST_F(WalkTest, StartDirectoryWithRoomForThePatternOnlyIsSearchedOnlyWithoutSubdirectories) {
  // 253 + "A." = 255 just fits and 253 + "*.*" = 256 does not.
  const std::string dir = "D:" + Components(27) + "\\AAAAAA\\";
  ASSERT_EQ(dir.size(), 253u);
  drives.AddFile(dir + "A");
  drives.AddFile(dir + "SUB\\A");
  Walk(dir, "A.", false);
  EXPECT_EQ(FileListText(list), dir + ":A");
  EXPECT_EQ(files.searches, std::vector<std::string>{dir + "A. 06"});
  EXPECT_EQ(Outcome().NotSearched, 0u);

  // The walk adds to what is there, so both results of the first walk have to go before the
  // second. NotSearched was still 0, so the 1 expected below comes from the second walk alone.
  DisposeFileList(list);
  files.searches.clear();
  Walk(dir, "A.", true);
  EXPECT_EQ(FileListText(list), "");
  EXPECT_EQ(files.searches, std::vector<std::string>{});
  EXPECT_EQ(Outcome().NotSearched, 1u);
}

class FindTest : public WalkTest {};

// A walk holds a directory's search open while it searches the ones below, so each record must
// carry its own position. The calls alternate between two records to show that advancing one
// neither moves the other nor changes its name.
TEST_F(FindTest, NestedSearchesContinueIndependently) {
  WorkTree(drives);
  drives.AddFile("D:\\WORK\\OLD\\Y.BAK");
  char outer[PathSize], inner[PathSize];
  Fill(outer, "D:\\WORK\\*.BAK");
  Fill(inner, "D:\\WORK\\OLD\\*.BAK");
  SearchRecord a{}, b{};

  ASSERT_TRUE(FindFirst(outer, 0x06, a));
  EXPECT_STREQ(a.Name, "A.BAK");
  // The result location follows the latest call and moves back to `a` when that search is
  // continued.
  EXPECT_EQ(FindResultLocation(), &a) << "find first leaves its record as the location";
  ASSERT_TRUE(FindFirst(inner, 0x06, b));
  EXPECT_STREQ(b.Name, "X.BAK");
  EXPECT_EQ(FindResultLocation(), &b);

  ASSERT_TRUE(FindNext(a));
  EXPECT_STREQ(a.Name, "B.BAK");
  EXPECT_EQ(FindResultLocation(), &a);
  EXPECT_STREQ(b.Name, "X.BAK") << "the other record is left alone";
  ASSERT_TRUE(FindNext(b));
  EXPECT_STREQ(b.Name, "Y.BAK");
  EXPECT_FALSE(FindNext(a));
  EXPECT_FALSE(FindNext(b));
  EXPECT_FALSE(FindNext(b)) << "an ended search stays ended";
}

// Covers a pattern without a match, a missing directory, a missing drive and a wildcard in the
// directory part. The caller sees only false and cannot tell these apart.
TEST_F(FindTest, EveryFailureIsFalseWithoutAMessage) {
  WorkTree(drives);
  SearchRecord rec{};
  for (const char* pattern : {"D:\\WORK\\*.XYZ", "D:\\NOPE\\*.*", "Q:\\*.*", "D:\\WO*\\*.*", ""}) {
    char p[PathSize];
    Fill(p, pattern);
    EXPECT_FALSE(FindFirst(p, 0x16, rec)) << pattern;
  }
  EXPECT_EQ(TestOutput(), "");
}

TEST_F(FindTest, APatternThatFillsItsArrayIsPassedWhole) {
  // 255 characters, no NUL in the array.
  const std::string dir = "D:" + Components(27);
  const std::string path = dir + "\\ABCDE.TXT";
  ASSERT_EQ(path.size(), PathSize);
  drives.AddFile(path);
  char p[PathSize];
  Fill(p, path);
  SearchRecord rec{};
  ASSERT_TRUE(FindFirst(p, 0x06, rec));
  EXPECT_STREQ(rec.Name, "ABCDE.TXT");
  // The service reads its pattern up to a NUL that the array does not have, so this also checks
  // that the text arrives terminated and uncut: 245 + 10 = 255 characters.
  EXPECT_EQ(files.searches, std::vector<std::string>{path + " 06"});
}

}  // namespace
}  // namespace kolv
