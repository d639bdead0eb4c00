// The file services as the program calls them (dos.h), over the in-memory
// drives: reports and error texts, the find-first attribute and pattern
// rules, search state, and what Erase does to the drives.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/dos.h"
#include "platform/dos_match.h"
#include "platform/virtual/virtual_drives.h"
#include "support/file_service_doubles.h"
#include "support/in_process.h"

namespace kolv {
namespace {

// Erase and GetDir inside the termination seam, so that a fatal report ends
// the run with its exit code.
CapturedRun EraseUnwinding(VirtualDrives& drives, const std::string& name) {
  // Each call starts a new platform over the caller's drives, so an entry erased or refused in one
  // run is still in that state for the next.
  return RunUnwindingCaptured([&] {
    StartTestPlatform(1 << 20, "", &drives);
    // The size passed counts the terminating zero: the 15 characters of D:\DOCS\OLD.TXT give 16.
    Erase(name.c_str(), name.size() + 1);
  });
}

CapturedRun GetDirUnwinding(VirtualDrives& drives, std::uint8_t drive) {
  return RunUnwindingCaptured([&] {
    StartTestPlatform(1 << 20, "", &drives);
    // The directory is dropped; callers of this helper look only at the exit code and the output.
    char dir[PathSize];
    GetDir(drive, dir);
  });
}

// Has to differ from 1, the exit code of a fatal report, so that a normal return cannot pass for
// one.
constexpr int Returned = -1;  // RunUnwinding: the body returned normally

// Starts each test with drive D: and one file. gtest builds a new fixture for each test, so erased
// entries and planted refusals do not carry over.
class EraseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives.AddDrive('D');
    // DOCS comes into being with the file. That matters below, where a missing name in DOCS must
    // count as a missing file and not as a missing path.
    drives.AddFile("D:\\DOCS\\OLD.TXT");
  }
  VirtualDrives drives;
};

TEST_F(EraseTest, ARefusedEraseReportsOnStandardOutputAndEndsWithOne) {
  // Read-only is the bit that refuses the erase. The archive bit set with it does not, as the
  // system file with the archive bit further down is erased.
  drives.SetAttributes("D:\\DOCS\\OLD.TXT", AttrReadOnly | AttrArchive);
  CapturedRun run = EraseUnwinding(drives, "D:\\DOCS\\OLD.TXT");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Erase : access denied (D:\\DOCS\\OLD.TXT)\n");
  EXPECT_TRUE(drives.Exists("D:\\DOCS\\OLD.TXT"));
  // Only successful erases are recorded, so a refusal leaves the list as empty as it was.
  EXPECT_TRUE(drives.Erased().empty());
}

// A directory gives the same report as a read-only file, so the text alone does not tell the two
// apart.
TEST_F(EraseTest, ADirectoryIsNeverErased) {
  drives.AddDirectory("D:\\DOCS\\SUB");
  CapturedRun run = EraseUnwinding(drives, "D:\\DOCS\\SUB");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Erase : access denied (D:\\DOCS\\SUB)\n");
  EXPECT_TRUE(drives.Exists("D:\\DOCS\\SUB"));
}

// Here the directory is missing, not just the file. The two must stay distinct: a missing file in
// an existing directory ends in silence, as the next test shows.
TEST_F(EraseTest, AMissingPathIsReported) {
  CapturedRun run = EraseUnwinding(drives, "D:\\NOPE\\OLD.TXT");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Erase : path not found (D:\\NOPE\\OLD.TXT)\n");
}

TEST_F(EraseTest, FileNotFoundIsSilentSuccess) {
  drives.AddFile("D:\\DOCS\\KEEP.TXT");
  // The file exists, but the drives answer its erase with the code for a missing one. With
  // GONE.TXT, which really is missing, this shows that the silence hangs on the code and not on a
  // look at the directory.
  drives.RefuseErase("D:\\DOCS\\KEEP.TXT", DosFileNotFound);
  for (const char* name : {"D:\\DOCS\\GONE.TXT", "D:\\DOCS\\KEEP.TXT"}) {
    CapturedRun run = EraseUnwinding(drives, name);
    EXPECT_EQ(run.exitCode, Returned) << name;
    EXPECT_EQ(run.output, "") << name;
  }
  // The planted answer erased nothing, so success as the program sees it does not prove that the
  // entry is gone.
  EXPECT_TRUE(drives.Exists("D:\\DOCS\\KEEP.TXT"));
}

TEST_F(EraseTest, ErasesHiddenAndSystemFilesAndRecordsTheNamesInOrder) {
  drives.AddFile("D:\\DOCS\\H.TXT", AttrHidden);
  drives.AddFile("D:\\DOCS\\S.TXT", AttrSystem | AttrArchive);
  // The order differs from the one the files were added in (OLD, H, S), so the comparison below
  // can only hold if names are recorded as they are erased.
  for (const char* name : {"D:\\DOCS\\S.TXT", "D:\\DOCS\\OLD.TXT", "D:\\DOCS\\H.TXT"})
    EXPECT_EQ(EraseUnwinding(drives, name).exitCode, Returned) << name;
  EXPECT_EQ(drives.Erased(),
            (std::vector<std::string>{"D:\\DOCS\\S.TXT", "D:\\DOCS\\OLD.TXT", "D:\\DOCS\\H.TXT"}));
  EXPECT_FALSE(drives.Exists("D:\\DOCS\\OLD.TXT"));
  EXPECT_FALSE(drives.Exists("D:\\DOCS\\H.TXT"));
  // Erased twice: the second time there is no such file, and no report.
  CapturedRun again = EraseUnwinding(drives, "D:\\DOCS\\OLD.TXT");
  EXPECT_EQ(again.exitCode, Returned);
  EXPECT_EQ(again.output, "");
  // Still three: an erase that finds no file adds no name to the record.
  EXPECT_EQ(drives.Erased().size(), 3u);
}

TEST_F(EraseTest, AWholeLongNameIsErasedAndReportedWhole) {
  // 255 characters of directory and a 12-character name.
  std::string dir = "D:\\" + std::string(30, 'A') + "\\" + std::string(220, 'B') + "\\";
  // 3 + 30 + 1 + 220 + 1 = 255. With the 12 characters of the file name the whole path has 267,
  // more than PathSize, so a copy cut to PathSize would lose the file name.
  ASSERT_EQ(dir.size(), PathSize);
  drives.AddFile(dir + "ABCDEFGH.TXT");
  // The same name short of its last character. If the erase of ABCDEFGH.TXT lost one character on
  // the way, it would hit this entry, be refused, and not return normally.
  drives.AddFile(dir + "ABCDEFGH.TX");
  drives.RefuseErase(dir + "ABCDEFGH.TX", DosAccessDenied);
  EXPECT_EQ(EraseUnwinding(drives, dir + "ABCDEFGH.TXT").exitCode, Returned);
  EXPECT_EQ(drives.Erased(), std::vector<std::string>{dir + "ABCDEFGH.TXT"});
  CapturedRun run = EraseUnwinding(drives, dir + "ABCDEFGH.TX");
  EXPECT_EQ(run.output, "Erase : access denied (" + dir + "ABCDEFGH.TX)\n");
}

// A search finds both names first, then the entries change under it. Erase must go by the drives
// as they stand at its call, not by what the search saw.
TEST_F(EraseTest, AnEntryChangedAfterTheSearchIsJudgedAsItIsNow) {
  drives.AddFile("D:\\DOCS\\NEW.TXT");
  StartTestPlatform(1 << 20, "", &drives);
  SearchRecord rec{};
  SetFindResultLocation(&rec);
  // Mask 06h admits hidden and system entries but no directories. OLD.TXT comes first because
  // SetUp added it before NEW.TXT.
  ASSERT_TRUE(DosFindFirst("D:\\DOCS\\*.TXT", 0x06));
  EXPECT_STREQ(rec.Name, "OLD.TXT");
  // Deleted by someone else, and NEW.TXT replaced by a directory.
  drives.RemoveEntry("D:\\DOCS\\OLD.TXT");
  drives.RemoveEntry("D:\\DOCS\\NEW.TXT");
  drives.AddDirectory("D:\\DOCS\\NEW.TXT");
  EXPECT_FALSE(DosFindNext()) << "a directory is not found with mask 06h";

  // The file is gone by now, which counts as file not found and so returns without a report.
  EXPECT_EQ(EraseUnwinding(drives, "D:\\DOCS\\OLD.TXT").exitCode, Returned);
  CapturedRun run = EraseUnwinding(drives, "D:\\DOCS\\NEW.TXT");
  EXPECT_EQ(run.output, "Erase : access denied (D:\\DOCS\\NEW.TXT)\n");
  // Neither call removed anything: one name was missing, the other was a directory.
  EXPECT_TRUE(drives.Erased().empty());
}

// A code the drives answer with, and the text expected between the "Erase : " prefix and the name
// in parentheses.
struct ErrorText {
  int code;
  const char* report;
};

// Joins the drive and file of EraseTest with one row of the table below.
class EraseErrorTexts : public EraseTest, public ::testing::WithParamInterface<ErrorText> {};

TEST_P(EraseErrorTexts, NameTheCodeInTheReport) {
  // Planting the code lets the table reach errors that the state of the entry would not bring
  // about by itself.
  drives.RefuseErase("D:\\DOCS\\OLD.TXT", GetParam().code);
  CapturedRun run = EraseUnwinding(drives, "D:\\DOCS\\OLD.TXT");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, std::string("Erase : ") + GetParam().report + " (D:\\DOCS\\OLD.TXT)\n");
  EXPECT_TRUE(drives.Exists("D:\\DOCS\\OLD.TXT"));
}

// Codes without a text of their own are printed as a number of at least two digits: 1 gives 01, 9
// gives 09, 100 and 1234 stay whole. Several rows sit next to a code that has a text, such as 18
// after 17, and 239 and 241 around 240, to catch a range that is off by one. Code 2 is absent
// because it gives no report.
INSTANTIATE_TEST_SUITE_P(
    Codes, EraseErrorTexts,
    ::testing::Values(ErrorText{1, "MSDOS error # 01"}, ErrorText{3, "path not found"},
                      ErrorText{4, "too many open files"}, ErrorText{5, "access denied"},
                      ErrorText{6, "invalid handle"}, ErrorText{9, "MSDOS error # 09"},
                      ErrorText{15, "invalid drive"}, ErrorText{16, "current directory"},
                      ErrorText{17, "different device"}, ErrorText{18, "MSDOS error # 18"},
                      ErrorText{32, "MSDOS error # 32"}, ErrorText{99, "MSDOS error # 99"},
                      ErrorText{100, "MSDOS error # 100"}, ErrorText{239, "MSDOS error # 239"},
                      ErrorText{240, "disk full"}, ErrorText{241, "MSDOS error # 241"},
                      ErrorText{1234, "MSDOS error # 1234"}));

TEST(GetDirTest, AMissingDriveEndsTheProgramWithoutAName) {
  VirtualDrives drives;
  drives.AddDrive('D', "\\WORK\\DATA");
  // Drives count from 1 for A:, so 5 is E:, which was not added, and 27 is one past Z:. 0 is no
  // drive either and gets the same report.
  for (std::uint8_t drive : {std::uint8_t{5}, std::uint8_t{0}, std::uint8_t{27}}) {
    CapturedRun run = GetDirUnwinding(drives, drive);
    EXPECT_EQ(run.exitCode, 1) << int(drive);
    EXPECT_EQ(run.output, "GetDir : invalid drive\n") << int(drive);
  }
  // The request for drive 5 did reach the drives, and just once: the report is made without asking
  // again.
  EXPECT_EQ(drives.GetDirCalls('E'), 1);
}

TEST(GetDirTest, GivesTheDirectoryWithoutDriveAndLeadingBackslash) {
  VirtualDrives drives;
  drives.AddDrive('E');
  drives.AddDrive('D', "\\WORK\\DATA");
  drives.SetCurrentDrive('D');
  StartTestPlatform(1 << 20, "", &drives);
  // Counted from 0, so D: is 3 here, while GetDir below counts from 1 and takes 4 for the same
  // drive.
  EXPECT_EQ(CurrentDrive(), 3);
  char dir[PathSize];
  GetDir(4, dir);
  // \WORK\DATA loses its leading backslash, and no D: is put in front.
  EXPECT_STREQ(dir, "WORK\\DATA");
  GetDir(5, dir);
  // E: was added without a directory and stands at its root, where nothing is left once the
  // backslash is dropped.
  EXPECT_STREQ(dir, "");
  EXPECT_EQ(drives.GetDirCalls('D'), 1);
  EXPECT_EQ(drives.GetDirCalls('E'), 1);
  EXPECT_EQ(TestOutput(), "");
}

// The find-first attribute rule. Each row is a combination of the hidden,
// system, directory and volume-label bits with what masks 06h, 07h, 10h and
// 16h select ('Y') or not ('-'); read-only and archive never change a row.
// ---- a search without file handles ----

// Drives that ran out of file handles: no directory can be read.
class OutOfHandles : public NoDrives {
 public:
  // The error does not depend on the pattern, the mask or the record, so the record is left as it
  // was.
  int FindFirst(const char*, std::uint8_t, SearchRecord&) override { return DosTooManyOpenFiles; }
  int FindNext(SearchRecord&) override { return DosTooManyOpenFiles; }
};
// Has static storage so that the test body, a lambda without captures, can take its address.
OutOfHandles outOfHandles;

// One search call and its full report. The call is a plain function pointer, which works because
// the lambdas in the table capture nothing.
struct HandlesCase {
  const char* name;
  void (*call)();
  const char* report;
};

class SearchWithoutHandles : public ::testing::TestWithParam<HandlesCase> {};

// A directory that could not be read is not an empty one: rather than a
// search that finds nothing, the report and the end of the run.
TEST_P(SearchWithoutHandles, EndsTheRunWithTheReport) {
  CapturedRun run = RunUnwindingCaptured([] {
    StartTestPlatform(1 << 20, "", &outOfHandles);
    // FindNext is called with no FindFirst before it, since over these drives FindFirst would
    // already have ended the run.
    GetParam().call();
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, std::string(GetParam().report) + "\n");
}

// The last argument names each instance after its row, so a failure reads FindFirst or FindNext
// instead of an index. gtest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Calls, SearchWithoutHandles,
    ::testing::Values(HandlesCase{"FindFirst", [] { DosFindFirst("D:\\*.*", 0x16); },
                                  "FindFirst : too many open files"},
                      HandlesCase{"FindNext", [] { DosFindNext(); }, "FindNext : too many open files"}),
    [](const ::testing::TestParamInfo<HandlesCase>& info) { return std::string(info.param.name); });

// The character at position m of selected belongs to Masks[m], so the string and that array must
// keep the same order and length.
struct AttributeRow {
  std::uint8_t attr;
  const char* selected;  // masks 06h 07h 10h 16h
};

// The 16 rows are the combinations of four bits. An entry is selected when its hidden (02h),
// system (04h) and directory (10h) bits are all in the mask: a hidden file passes 06h, 07h and 16h
// but not 10h, which gives YY-Y. The mask only admits and never demands, so a plain file passes
// 10h too. A volume label passes none of these masks.
constexpr AttributeRow AttributeRows[] = {
    {0x00, "YYYY"}, {AttrHidden, "YY-Y"}, {AttrSystem, "YY-Y"},
    {AttrHidden | AttrSystem, "YY-Y"}, {AttrDirectory, "--YY"},
    {AttrDirectory | AttrHidden, "---Y"}, {AttrDirectory | AttrSystem, "---Y"},
    {AttrDirectory | AttrHidden | AttrSystem, "---Y"}, {AttrVolume, "----"},
    {AttrVolume | AttrHidden, "----"}, {AttrVolume | AttrSystem, "----"},
    {AttrVolume | AttrHidden | AttrSystem, "----"}, {AttrVolume | AttrDirectory, "----"},
    {AttrVolume | AttrDirectory | AttrHidden, "----"},
    {AttrVolume | AttrDirectory | AttrSystem, "----"},
    {AttrVolume | AttrDirectory | AttrHidden | AttrSystem, "----"},
};
constexpr std::uint8_t Masks[] = {0x06, 0x07, 0x10, 0x16};
// Bits that must not change the answer. Mask 07h differs from 06h only by the read-only bit, so
// their two columns are equal in each row.
constexpr std::uint8_t NeverExcluding[] = {0, AttrReadOnly, AttrArchive,
                                           AttrReadOnly | AttrArchive};

TEST(AttributeRule, SelectsByHiddenSystemDirectoryAndLabelBitsOnly) {
  for (const AttributeRow& row : AttributeRows)
    for (std::uint8_t extra : NeverExcluding)
      for (int m = 0; m < 4; ++m) {
        // Adding these bits to the row's gives 16 x 4 attributes, each tried with 4 masks: 256
        // checks in all.
        std::uint8_t attr = row.attr | extra;
        EXPECT_EQ(AttributeSelected(attr, Masks[m]), row.selected[m] == 'Y')
            << "attr " << int(attr) << " mask " << int(Masks[m]);
      }
}

// Repeats the table through the search calls, so that the drives used by other tests cannot drift
// away from AttributeSelected.
TEST(AttributeRule, TheVirtualDrivesFindEntriesByTheSameRule) {
  for (const AttributeRow& row : AttributeRows)
    for (std::uint8_t extra : NeverExcluding) {
      std::uint8_t attr = row.attr | extra;
      VirtualDrives drives;
      drives.AddDrive('D');
      // The attribute is taken as given, so even directory and label bits end up on this one
      // entry.
      drives.AddFile("D:\\E", attr);
      StartTestPlatform(1 << 20, "", &drives);
      SearchRecord rec{};
      SetFindResultLocation(&rec);
      for (int m = 0; m < 4; ++m) {
        bool found = DosFindFirst("D:\\*.*", Masks[m]);
        EXPECT_EQ(found, row.selected[m] == 'Y')
            << "attr " << int(attr) << " mask " << int(Masks[m]);
        // The record is only looked at after a hit; without one it may still hold the result of an
        // earlier mask.
        if (found) {
          EXPECT_STREQ(rec.Name, "E");
          EXPECT_EQ(rec.Attr, attr);
        }
      }
    }
}

// The pattern rule over one directory's names, in the order they were added.
struct PatternRow {
  const char* pattern;
  std::vector<std::string> matches;
};

// Chosen to have names with and without an extension, short ones, and one that fills all eight and
// three places.
const std::vector<std::string> PatternNames = {"A",     "A.TXT", "AB.C",   "ABCDEFGH.TXT",
                                               "X.Y",   "XYZ",   "ABCDEFGH"};

const PatternRow PatternRows[] = {
    {"*.*", {"A", "A.TXT", "AB.C", "ABCDEFGH.TXT", "X.Y", "XYZ", "ABCDEFGH"}},
    {"*", {"A", "XYZ", "ABCDEFGH"}},
    {"?", {"A"}},
    {"A.", {"A"}},
    {"XYZ.", {"XYZ"}},
    {"?.*", {"A", "A.TXT", "X.Y"}},
    {"??.?", {"A", "AB.C", "X.Y"}},
    {"*.TXT", {"A.TXT", "ABCDEFGH.TXT"}},
    {"A*", {"A", "ABCDEFGH"}},
    {"A*.*", {"A", "A.TXT", "AB.C", "ABCDEFGH.TXT", "ABCDEFGH"}},
    {"a.txt", {"A.TXT"}},
    {"ABCDEFGHIJ.TXTS", {"ABCDEFGH.TXT"}},
    {"*.", {"A", "XYZ", "ABCDEFGH"}},
    {"Q*.*", {}},
};

TEST(PatternRule, ElevenByteFormsMatchAsTheTableSays) {
  for (const PatternRow& row : PatternRows) {
    ElevenBytes pattern;
    ToElevenBytes(row.pattern, std::strlen(row.pattern), pattern);
    std::vector<std::string> matched;
    for (const std::string& name : PatternNames) {
      ElevenBytes eleven;
      // Names go through the same conversion as the pattern, so the match can compare place by
      // place and needs no knowledge of dots.
      ToElevenBytes(name.c_str(), name.size(), eleven);
      if (ElevenBytesMatch(pattern, eleven)) matched.push_back(name);
    }
    EXPECT_EQ(matched, row.matches) << row.pattern;
  }
}

TEST(PatternRule, TheVirtualDrivesFindAndContinueInTheOrderAdded) {
  VirtualDrives drives;
  drives.AddDrive('D');
  for (const std::string& name : PatternNames) drives.AddFile("D:\\" + name);
  StartTestPlatform(1 << 20, "", &drives);
  SearchRecord rec{};
  SetFindResultLocation(&rec);
  for (const PatternRow& row : PatternRows) {
    std::vector<std::string> found;
    // The answer of the first call is the loop's first condition, so a pattern such as Q*.* that
    // finds nothing never reads the record. Each name is copied before the next call overwrites
    // it.
    for (bool more = DosFindFirst(("D:\\" + std::string(row.pattern)).c_str(), 0x06); more;
         more = DosFindNext())
      found.push_back(rec.Name);
    EXPECT_EQ(found, row.matches) << row.pattern;
  }
}

TEST(PatternRule, DotEntriesComeFirstInEveryDirectoryButTheRoot) {
  VirtualDrives drives;
  drives.AddDrive('D');
  drives.AddFile("D:\\ROOT.TXT");
  drives.AddDirectory("D:\\SUB", AttrHidden);
  drives.AddFile("D:\\SUB\\A.TXT");
  drives.AddDirectory("D:\\SUB\\INNER");
  StartTestPlatform(1 << 20, "", &drives);
  SearchRecord rec{};
  SetFindResultLocation(&rec);
  // Writes each hit as name/attribute, the attribute in decimal: 32 is archive, 16 directory, 18 a
  // hidden directory.
  auto list = [&](const char* pattern, std::uint8_t mask) {
    std::string names;
    for (bool more = DosFindFirst(pattern, mask); more; more = DosFindNext())
      names += std::string(rec.Name) + "/" + std::to_string(rec.Attr) + " ";
    return names;
  };
  // No dot entries here, as the root has none. SUB is hidden and a directory, so it needs both
  // bits of mask 16h.
  EXPECT_EQ(list("D:\\*.*", 0x16), "ROOT.TXT/32 SUB/18 ");
  EXPECT_EQ(list("D:\\SUB\\*.*", 0x16), "./16 ../16 A.TXT/32 INNER/16 ");
  // Without the directory bit the dot entries disappear together with INNER.
  EXPECT_EQ(list("D:\\SUB\\*.*", 0x06), "A.TXT/32 ");
  // The two parent steps lead from INNER through SUB back to the root, where ROOT.TXT is found.
  EXPECT_EQ(list("D:\\SUB\\INNER\\..\\..\\*.TXT", 0x06), "ROOT.TXT/32 ");
  EXPECT_EQ(list("D:\\..\\*.*", 0x16), "") << "a root has no parent";
  EXPECT_EQ(list("D:\\S*\\*.*", 0x16), "") << "no wildcard in a directory's name";
  // A path or drive that does not exist is an empty search and lets the run go on, unlike the lack
  // of handles above, which ends it.
  EXPECT_EQ(list("E:\\*.*", 0x16), "") << "no drive E:";
}

TEST(SearchState, NestedSearchesContinueIndependently) {
  VirtualDrives drives;
  drives.AddDrive('D');
  drives.AddFile("D:\\A\\1.TXT");
  drives.AddFile("D:\\A\\2.TXT");
  drives.AddFile("D:\\A\\3.TXT");
  drives.AddFile("D:\\B\\X.TXT");
  drives.AddFile("D:\\B\\Y.TXT");
  StartTestPlatform(1 << 20, "", &drives);
  // Each search keeps its place in its own record; SetFindResultLocation chooses the record that
  // the next call works on.
  SearchRecord outer{}, inner{};
  std::string order;
  SetFindResultLocation(&outer);
  // The loop has no step of its own, because the outer search may only advance after its record
  // has been put back.
  for (bool more = DosFindFirst("D:\\A\\*.TXT", 0x06); more;) {
    order += outer.Name[0];
    SetFindResultLocation(&inner);
    for (bool in = DosFindFirst("D:\\B\\*.TXT", 0x06); in; in = DosFindNext())
      order += inner.Name[0];
    // Without this the next call would continue the inner search, which has ended, and the result
    // would stop at 1XY.
    SetFindResultLocation(&outer);
    more = DosFindNext();
  }
  EXPECT_EQ(order, "1XY2XY3XY");
}

TEST(SearchState, ACopiedRecordContinuesFromWhereItWasCopied) {
  VirtualDrives drives;
  drives.AddDrive('D');
  for (const char* name : {"D:\\A.TXT", "D:\\B.TXT", "D:\\C.TXT"}) drives.AddFile(name);
  StartTestPlatform(1 << 20, "", &drives);
  SearchRecord rec{};
  SetFindResultLocation(&rec);
  ASSERT_TRUE(DosFindFirst("D:\\*.TXT", 0x06));
  // A plain copy takes the place of the search along. After rec moves on to B.TXT, the copy still
  // stands at A.TXT and finds B.TXT for itself.
  SearchRecord copy = rec;
  ASSERT_TRUE(DosFindNext());
  EXPECT_STREQ(rec.Name, "B.TXT");
  SetFindResultLocation(&copy);
  ASSERT_TRUE(DosFindNext());
  EXPECT_STREQ(copy.Name, "B.TXT");
  ASSERT_TRUE(DosFindNext());
  EXPECT_STREQ(copy.Name, "C.TXT");
  EXPECT_FALSE(DosFindNext());
  EXPECT_FALSE(DosFindNext()) << "an ended search stays ended";
}

TEST(SearchState, ChangesDuringASearchAreSeenWhereTheSearchHasNotBeenYet) {
  VirtualDrives drives;
  drives.AddDrive('D');
  for (const char* name : {"D:\\A.TXT", "D:\\B.TXT", "D:\\C.TXT"}) drives.AddFile(name);
  StartTestPlatform(1 << 20, "", &drives);
  SearchRecord rec{};
  SetFindResultLocation(&rec);
  ASSERT_TRUE(DosFindFirst("D:\\*.TXT", 0x06));
  // A.TXT has been returned already and B.TXT has not. A place kept as a plain index would go
  // wrong here: index 1 in the shortened list C, D gives D and skips C.
  drives.RemoveEntry("D:\\A.TXT");
  drives.RemoveEntry("D:\\B.TXT");
  drives.AddFile("D:\\D.TXT");
  std::string rest;
  while (DosFindNext()) rest += rec.Name[0];
  EXPECT_EQ(rest, "CD");
}

TEST(SearchState, ARecordWithoutASearchFindsNothingMore) {
  VirtualDrives drives;
  drives.AddDrive('D');
  drives.AddFile("D:\\A.TXT");
  StartTestPlatform(1 << 20, "", &drives);
  // A zeroed record holds no search, and continuing it ends quietly instead of reporting an error.
  SearchRecord blank{};
  SetFindResultLocation(&blank);
  EXPECT_FALSE(DosFindNext());
  SearchRecord garbage;
  // Neither zero nor the state of a search: whatever place these bytes suggest must not be
  // followed.
  std::memset(&garbage, 0xA5, sizeof garbage);
  SetFindResultLocation(&garbage);
  EXPECT_FALSE(DosFindNext());
}

TEST(VirtualDrivesBuilder, RelativePatternsFollowTheCurrentDriveAndDirectory) {
  VirtualDrives drives;
  drives.AddDrive('E');
  drives.AddDrive('D', "\\WORK");
  drives.SetCurrentDrive('D');
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("E:\\B.BAK");
  StartTestPlatform(1 << 20, "", &drives);
  SearchRecord rec{};
  SetFindResultLocation(&rec);
  // Without drive and directory the pattern is looked up in D:\WORK, the current directory of the
  // current drive.
  ASSERT_TRUE(DosFindFirst("*.BAK", 0x06));
  EXPECT_STREQ(rec.Name, "A.BAK");
  // With a drive but no backslash it is looked up in that drive's own current directory, here the
  // root of E:.
  ASSERT_TRUE(DosFindFirst("E:*.BAK", 0x06));
  EXPECT_STREQ(rec.Name, "B.BAK");
  // Names are compared without regard to case, the drive letter included.
  EXPECT_TRUE(drives.Exists("d:\\work\\a.bak"));
  EXPECT_TRUE(drives.Exists("D:\\"));
  EXPECT_FALSE(drives.Exists("F:\\"));
  EXPECT_FALSE(drives.Exists("D:\\WORK\\B.BAK"));
}

// Mistakes in setting up a test throw at once: a name that is already there, an unknown drive, a
// path without a drive, a drive added twice, and the removal of an entry that does not exist.
TEST(VirtualDrivesBuilder, RefusesPathsThatNameNoNewEntry) {
  VirtualDrives drives;
  drives.AddDrive('D');
  drives.AddFile("D:\\A.TXT");
  EXPECT_THROW(drives.AddFile("D:\\A.TXT"), std::logic_error);
  EXPECT_THROW(drives.AddFile("Q:\\A.TXT"), std::logic_error);
  EXPECT_THROW(drives.AddFile("A.TXT"), std::logic_error);
  EXPECT_THROW(drives.AddDrive('D'), std::logic_error);
  EXPECT_THROW(drives.RemoveEntry("D:\\B.TXT"), std::logic_error);
}

// caseExact asks for letters to agree in case as well; matches is the expected answer.
struct LongNameCase {
  const char* pattern;
  const char* hostName;
  bool caseExact;
  bool matches;
};

// gtest finds this function through the type's namespace and uses it in failure messages, which
// would otherwise show the raw bytes of the struct.
void PrintTo(const LongNameCase& c, std::ostream* os) {
  *os << c.pattern << " / " << c.hostName << (c.caseExact ? " exact" : "");
}

class LongNameRule : public ::testing::TestWithParam<LongNameCase> {};

// A host name against a pattern read as a long name: split at its last dot,
// leading dots dropped, '*' any run, '?' one character (a whole UTF-8 one),
// an extension '*' any or none.
TEST_P(LongNameRule, MatchesAsTheLongNameReads) {
  const LongNameCase& c = GetParam();
  EXPECT_EQ(LongNameMatches(c.pattern, c.hostName, c.caseExact), c.matches);
}

// Nothing is cut to eight and three here, so file.bakup is not a *.BAK. report.txt.old splits into
// report.txt and old, which is why *.TXT misses it. Unlike the eleven-byte rule, '?' needs a
// character: a?.bak does not find a.bak. The two bytes C3 A9 are one character, so one '?' takes
// them and two do not; FF, which is no valid UTF-8, still counts as one. A*B must reach the end of
// the name: aab fits, aabc does not.
INSTANTIATE_TEST_SUITE_P(
    Names, LongNameRule,
    ::testing::Values(
        LongNameCase{"*.BAK", "Meeting Notes.bak", false, true},
        LongNameCase{"*.BAK", "file.bakup", false, false},
        LongNameCase{"*.HTM", "page.html", false, false},
        LongNameCase{"*.OLD", "report.txt.old", false, true},
        LongNameCase{"*.TXT", "report.txt.old", false, false},
        LongNameCase{"MEET*.BAK", "Meeting Notes.bak", false, true},
        LongNameCase{"*.*", "Makefile", false, true},
        LongNameCase{"*.", "Makefile", false, true},
        LongNameCase{"*.", "Makefile.in", false, false},
        LongNameCase{"*.", "trailing.", false, true},
        LongNameCase{"*", "Makefile.in", false, false},
        LongNameCase{"BASHRC.*", ".bashrc", false, true},
        LongNameCase{"*.c", "x.C", true, false},
        LongNameCase{"*.C", "x.C", true, true},
        LongNameCase{"a?.bak", "a.bak", true, false},
        LongNameCase{"a?.bak", "ab.bak", true, true},
        LongNameCase{"?.bak", "\xC3\xA9.bak", true, true},
        LongNameCase{"??.bak", "\xC3\xA9.bak", true, false},
        LongNameCase{"?.bak", "\xFF.bak", true, true},
        LongNameCase{"*x*.*", "abxcd.e", true, true},
        LongNameCase{"A*B.*", "aab", false, true},
        LongNameCase{"A*B.*", "aabc", false, false}));

// The expected parts of one path; drive is 0 when the path names none.
struct SplitCase {
  const char* path;
  char drive;
  bool absolute;
  std::vector<std::string> directories;
  std::string last;
};

// The quotes make the empty path visible in a failure message.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class SplitRule : public ::testing::TestWithParam<SplitCase> {};

// A DOS path taken apart at its backslashes: the drive before a colon,
// letters upper-cased, empty components dropped, the last component after the
// last backslash (empty when the path ends in one).
TEST_P(SplitRule, TakesThePathApartAtItsBackslashes) {
  const SplitCase& c = GetParam();
  DosPath split = SplitDosPath(c.path);
  EXPECT_EQ(split.Drive, c.drive);
  EXPECT_EQ(split.Absolute, c.absolute);
  EXPECT_EQ(split.Directories, c.directories);
  EXPECT_EQ(split.Last, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitRule,
    ::testing::Values(SplitCase{"D:\\WORK\\*.BAK", 'D', true, {"WORK"}, "*.BAK"},
                      SplitCase{"d:..\\old\\*.*", 'D', false, {"..", "OLD"}, "*.*"},
                      SplitCase{"", 0, false, {}, ""},
                      SplitCase{"c:", 'C', false, {}, ""},
                      SplitCase{"\\", 0, true, {}, ""},
                      SplitCase{"a.bak", 0, false, {}, "A.BAK"},
                      SplitCase{"\\\\one\\\\two\\", 0, true, {"ONE", "TWO"}, ""},
                      SplitCase{"x\\y\\z\\last", 0, false, {"X", "Y", "Z"}, "LAST"},
                      SplitCase{"\xE4\\\xE4.z", 0, false, {"\xE4"}, "\xE4.Z"},
                      SplitCase{"c:\\", 'C', true, {}, ""}));

}  // namespace
}  // namespace kolv
