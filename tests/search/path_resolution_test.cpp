#include "search/path_resolution.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "base/text.h"
#include "platform/virtual/virtual_drives.h"
#include "support/in_process.h"

namespace kolv {
namespace {

// Holds strings of its own, because the arrays that ResolveFileSpec fills end with the call of
// Resolve.
struct Resolved {
  std::string FullSpec, DirPath, NamePart, ExtPart;
  char DriveLetter;
};

// Taking the array by reference keeps its size N known. A text that fills the array has no NUL,
// and all N characters are then returned; the long path tests depend on that.
template <std::size_t N>
std::string Text(const char (&text)[N]) {
  return std::string(text, TextLength(text));
}

// Cuts the text at N characters. A text of N characters or more leaves no NUL, so the array must
// be read back with its size, as Text does.
template <std::size_t N>
void Fill(char (&dst)[N], const std::string& text) {
  CopyText(dst, N, text.c_str(), text.size());
}

Resolved Resolve(const std::string& spec) {
  char word[PathSize], fullSpec[PathSize], dirPath[PathSize], namePart[PathSize];
  char extPart[ExtPartSize];
  // A drive letter that was never set would show up as '?' instead of a random byte.
  char drive = '?';
  Fill(word, spec);
  ResolveFileSpec(word, fullSpec, dirPath, namePart, extPart, drive);
  // Fill cuts a spec longer than the array, so only the first PathSize characters can be compared.
  EXPECT_EQ(Text(word), spec.substr(0, PathSize)) << "the caller's text changed";
  return Resolved{Text(fullSpec), Text(dirPath), Text(namePart), Text(extPart), drive};
}

// Current drive D: with \WORK\DATA, E: at its root.
class PathResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives.AddDrive('D', "\\WORK\\DATA");
    drives.AddDrive('E');
    drives.SetCurrentDrive('D');
    // The platform works on this same object, not on a copy: directories and files that a test
    // adds later are seen by the resolution.
    StartTestPlatform(1 << 20, "", &drives);
  }
  VirtualDrives drives;
};

// What the drives hold beyond the two current directories.
enum class Tree {
  Bare,
  ReportDirectory,
  ReportFile,
  HiddenReportDirectory,
  SystemReportDirectory,
  ArchivedReportDirectory,
  ReadOnlyHiddenReportFile,
  ReportDirectoryAndReportTxt,
  SubDirDirectory,
  TempDirectory,
  TeaFileAndTempDirectory,
  OldOnE,
  ReportVolumeLabel,
};

// Many of the trees put one entry at the same path, D:\WORK\DATA\REPORT, and change only its kind
// or attributes. A difference between those cases therefore comes from what the lookup of the bare
// name finds.
void Build(VirtualDrives& drives, Tree tree) {
  switch (tree) {
    case Tree::Bare: break;
    case Tree::ReportDirectory: drives.AddDirectory("D:\\WORK\\DATA\\REPORT"); break;
    case Tree::ReportFile: drives.AddFile("D:\\WORK\\DATA\\REPORT"); break;
    case Tree::HiddenReportDirectory:
      drives.AddDirectory("D:\\WORK\\DATA\\REPORT", AttrHidden);
      break;
    case Tree::SystemReportDirectory:
      drives.AddDirectory("D:\\WORK\\DATA\\REPORT", AttrSystem);
      break;
    case Tree::ArchivedReportDirectory:
      drives.AddDirectory("D:\\WORK\\DATA\\REPORT", AttrArchive);
      break;
    case Tree::ReadOnlyHiddenReportFile:
      drives.AddFile("D:\\WORK\\DATA\\REPORT", AttrReadOnly | AttrHidden);
      break;
    // REPORT.TXT must not count as a match for a bare REPORT: the table expects the directory to
    // be found and entered.
    case Tree::ReportDirectoryAndReportTxt:
      drives.AddFile("D:\\WORK\\DATA\\REPORT.TXT");
      drives.AddDirectory("D:\\WORK\\DATA\\REPORT");
      break;
    case Tree::SubDirDirectory: drives.AddDirectory("D:\\WORK\\DATA\\SUB.DIR"); break;
    case Tree::TempDirectory: drives.AddDirectory("D:\\WORK\\DATA\\TEMP"); break;
    // Both entries match TE*, and the table expects a file pattern here, although TEMP alone makes
    // TE* a directory.
    case Tree::TeaFileAndTempDirectory:
      drives.AddDirectory("D:\\WORK\\DATA\\TEMP");
      drives.AddFile("D:\\WORK\\DATA\\TEA");
      break;
    case Tree::OldOnE: drives.AddDirectory("E:\\OLD"); break;
    case Tree::ReportVolumeLabel: drives.AddFile("D:\\REPORT", AttrVolume); break;
  }
}

// The label also becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct Case {
  const char* label;
  Tree tree;
  const char* spec;
  const char* fullSpec;
  const char* dirPath;
  const char* namePart;
  const char* extPart;
  char drive;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.label; }

class ResolveTable : public PathResolutionTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ResolveTable, GivesDriveDirectoryAndPatterns) {
  const Case& c = GetParam();
  // Must come before Resolve, which looks on the drives to decide whether a bare name is a
  // directory.
  Build(drives, c.tree);
  Resolved r = Resolve(c.spec);
  EXPECT_EQ(r.DriveLetter, c.drive);
  EXPECT_EQ(r.DirPath, c.dirPath);
  EXPECT_EQ(r.NamePart, c.namePart);
  EXPECT_EQ(r.ExtPart, c.extPart);
  EXPECT_EQ(r.FullSpec, c.fullSpec);
}

INSTANTIATE_TEST_SUITE_P(
    Filespecs, ResolveTable,
    ::testing::Values(
        Case{"pattern", Tree::Bare, "*.BAK", "D:\\WORK\\DATA\\*.BAK", "\\WORK\\DATA\\", "*", "BAK", 'D'},
        Case{"lower_drive_only", Tree::Bare, "d:", "D:\\WORK\\DATA\\*.*", "\\WORK\\DATA\\", "*", "*", 'D'},
        Case{"drive_only", Tree::Bare, "D:", "D:\\WORK\\DATA\\*.*", "\\WORK\\DATA\\", "*", "*", 'D'},
        Case{"other_drive_only", Tree::Bare, "E:", "E:\\*.*", "\\", "*", "*", 'E'},
        Case{"root", Tree::Bare, "\\", "D:\\*.*", "\\", "*", "*", 'D'},
        Case{"absolute_other_drive", Tree::Bare, "E:\\TMP\\X.BAK", "E:\\TMP\\X.BAK", "\\TMP\\", "X", "BAK", 'E'},
        Case{"relative_other_drive", Tree::OldOnE, "e:old\\*.txt", "E:\\OLD\\*.TXT", "\\OLD\\", "*", "TXT", 'E'},
        Case{"only_char_before_colon", Tree::OldOnE, "XE:OLD\\*.TXT", "E:\\OLD\\*.TXT", "\\OLD\\", "*", "TXT", 'E'},
        Case{"bare_directory", Tree::ReportDirectory, "report", "D:\\WORK\\DATA\\REPORT\\*.*", "\\WORK\\DATA\\REPORT\\", "*", "*", 'D'},
        Case{"bare_file", Tree::ReportFile, "report", "D:\\WORK\\DATA\\REPORT.*", "\\WORK\\DATA\\", "REPORT", "*", 'D'},
        Case{"bare_nothing", Tree::Bare, "report", "D:\\WORK\\DATA\\REPORT.*", "\\WORK\\DATA\\", "REPORT", "*", 'D'},
        Case{"hidden_directory", Tree::HiddenReportDirectory, "REPORT", "D:\\WORK\\DATA\\REPORT.*", "\\WORK\\DATA\\", "REPORT", "*", 'D'},
        Case{"system_directory", Tree::SystemReportDirectory, "REPORT", "D:\\WORK\\DATA\\REPORT.*", "\\WORK\\DATA\\", "REPORT", "*", 'D'},
        Case{"archived_directory", Tree::ArchivedReportDirectory, "REPORT", "D:\\WORK\\DATA\\REPORT\\*.*", "\\WORK\\DATA\\REPORT\\", "*", "*", 'D'},
        Case{"hidden_read_only_file", Tree::ReadOnlyHiddenReportFile, "REPORT", "D:\\WORK\\DATA\\REPORT.*", "\\WORK\\DATA\\", "REPORT", "*", 'D'},
        Case{"file_with_extension_no_match", Tree::ReportDirectoryAndReportTxt, "REPORT", "D:\\WORK\\DATA\\REPORT\\*.*", "\\WORK\\DATA\\REPORT\\", "*", "*", 'D'},
        Case{"volume_label", Tree::ReportVolumeLabel, "\\REPORT", "D:\\REPORT.*", "\\", "REPORT", "*", 'D'},
        Case{"dotted_directory", Tree::SubDirDirectory, "SUB.DIR", "D:\\WORK\\DATA\\SUB.DIR", "\\WORK\\DATA\\", "SUB", "DIR", 'D'},
        Case{"dotted_directory_slash", Tree::SubDirDirectory, "SUB.DIR\\", "D:\\WORK\\DATA\\SUB.DIR\\*.*", "\\WORK\\DATA\\SUB.DIR\\", "*", "*", 'D'},
        Case{"wildcard_directory", Tree::TempDirectory, "TE*", "D:\\WORK\\DATA\\TE*\\*.*", "\\WORK\\DATA\\TE*\\", "*", "*", 'D'},
        Case{"wildcard_file_first", Tree::TeaFileAndTempDirectory, "TE*", "D:\\WORK\\DATA\\TE*.*", "\\WORK\\DATA\\", "TE*", "*", 'D'},
        Case{"parent", Tree::Bare, "..", "D:\\WORK\\*.*", "\\WORK\\", "*", "*", 'D'},
        Case{"parent_then_path", Tree::Bare, "..\\OLD\\*.BAK", "D:\\WORK\\OLD\\*.BAK", "\\WORK\\OLD\\", "*", "BAK", 'D'},
        Case{"second_parent_as_typed", Tree::Bare, "..\\..\\*.*", "D:\\WORK\\..\\*.*", "\\WORK\\..\\", "*", "*", 'D'},
        Case{"parent_glued_to_name", Tree::Bare, "..X.BAK", "D:\\WORK\\X.BAK", "\\WORK\\", "X", "BAK", 'D'},
        Case{"trailing_slash", Tree::Bare, "SUB\\", "D:\\WORK\\DATA\\SUB\\*.*", "\\WORK\\DATA\\SUB\\", "*", "*", 'D'},
        Case{"dot", Tree::Bare, ".", "D:\\WORK\\DATA\\.", "\\WORK\\DATA\\", "", "", 'D'},
        Case{"long_extension", Tree::Bare, "NAME.LONGER", "D:\\WORK\\DATA\\NAME.LONG", "\\WORK\\DATA\\", "NAME", "LONG", 'D'},
        Case{"two_dots", Tree::Bare, "A.B.X", "D:\\WORK\\DATA\\A.B.X", "\\WORK\\DATA\\", "A", "B.X", 'D'},
        Case{"empty_name", Tree::Bare, ".BAK", "D:\\WORK\\DATA\\.BAK", "\\WORK\\DATA\\", "", "BAK", 'D'},
        // Choices where the rules leave it open: a ".." anywhere else stays as
        // typed, and the platform knows no parent of a root.
        Case{"inner_parent_as_typed", Tree::Bare, "SUB\\..\\X.BAK", "D:\\WORK\\DATA\\SUB\\..\\X.BAK", "\\WORK\\DATA\\SUB\\..\\", "X", "BAK", 'D'},
        Case{"parent_of_root_path", Tree::OldOnE, "E:..\\OLD\\*.TXT", "E:\\..\\OLD\\*.TXT", "\\..\\OLD\\", "*", "TXT", 'E'},
        Case{"parent_of_root_alone", Tree::Bare, "E:..", "E:\\..", "\\", "", ".", 'E'},
        Case{"colon_first_absolute", Tree::Bare, ":\\X.BAK", "::\\X.BAK", "\\", "X", "BAK", ':'}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

TEST_F(PathResolutionTest, AbsoluteFilespecsNeverAskForACurrentDirectory) {
  Resolve("E:\\TMP\\X.BAK");
  Resolve("E:\\TMP\\REPORT");
  // Drive Q: does not exist, yet nothing fatal happens: the lookup of REPORT just misses and the
  // name stays a file pattern.
  Resolved onMissingDrive = Resolve("Q:\\TMP\\REPORT");
  EXPECT_EQ(drives.GetDirCalls('E'), 0);
  EXPECT_EQ(drives.GetDirCalls('Q'), 0);
  EXPECT_EQ(onMissingDrive.FullSpec, "Q:\\TMP\\REPORT.*");
}

TEST_F(PathResolutionTest, ReadsTheCurrentDirectoryAfreshForEachFilespec) {
  EXPECT_EQ(Resolve("*.BAK").FullSpec, "D:\\WORK\\DATA\\*.BAK");
  drives.SetCurrentDirectory('D', "\\TMP");
  // A directory remembered from the first call would give D:\WORK\DATA\*.BAK again.
  EXPECT_EQ(Resolve("*.BAK").FullSpec, "D:\\TMP\\*.BAK");
}

TEST_F(PathResolutionTest, AWildcardDirectoryFindsNothing) {
  Build(drives, Tree::TempDirectory);
  drives.AddFile("D:\\WORK\\DATA\\TEMP\\A.TXT");
  Resolved r = Resolve("TE*");
  char search[PathSize];
  // The search text is D:\WORK\DATA\TE*\*.*. Wildcards are not matched in the directory part, so
  // the file inside TEMP stays unfound.
  Fill(search, std::string(1, r.DriveLetter) + ":" + r.DirPath + "*.*");
  EXPECT_FALSE(EntryExists(search, 0x16));
}

TEST_F(PathResolutionTest, AParentOfTheRootNamesNoDirectory) {
  drives.AddFile("E:\\OLD\\A.TXT");
  Resolved r = Resolve("E:..\\OLD\\*.TXT");
  char search[PathSize];
  // Gives E:\..\OLD\*.TXT, with the ".." still in it. Dropping the ".." would reach E:\OLD, a
  // directory the user did not name.
  Fill(search, std::string(1, r.DriveLetter) + ":" + r.DirPath + r.NamePart + "." + r.ExtPart);
  EXPECT_FALSE(EntryExists(search, 0x06));
  Fill(search, "E:\\OLD\\*.TXT");
  EXPECT_TRUE(EntryExists(search, 0x06)) << "the file is there under its own name";
}

TEST_F(PathResolutionTest, ALeadingColonNamesNoDrive) {
  // Bait: if the colon fell back to the current drive, the search below would find this file.
  drives.AddFile("D:\\X.BAK");
  Resolved r = Resolve(":\\X.BAK");
  char search[PathSize];
  Fill(search, std::string(1, r.DriveLetter) + ":" + r.DirPath + r.NamePart + "." + r.ExtPart);
  EXPECT_FALSE(EntryExists(search, 0x06));
}

// Fatal endings run the resolution inside the termination seam.
CapturedRun ResolveUnwinding(VirtualDrives& drives, const char* spec) {
  return RunUnwindingCaptured([&] {
    StartTestPlatform(1 << 20, "", &drives);
    Resolve(spec);
  });
}

TEST_F(PathResolutionTest, ACurrentDirectoryOfAMissingDriveEndsTheProgram) {
  for (const char* spec : {"Q:*.*", "Q:", "q:report", ":*.BAK", "@:X"}) {
    CapturedRun run = ResolveUnwinding(drives, spec);
    EXPECT_EQ(run.exitCode, 1) << spec;
    EXPECT_EQ(run.output, "GetDir : invalid drive\n") << spec;
  }
}

TEST_F(PathResolutionTest, ProbesLeaveTheFindResultLocationAndItsSearchAlone) {
  drives.AddFile("D:\\WORK\\DATA\\A.BAK");
  drives.AddFile("D:\\WORK\\DATA\\B.BAK");
  drives.AddDirectory("D:\\WORK\\DATA\\REPORT");
  SearchRecord walk{};
  SetFindResultLocation(&walk);
  // Starts a walk that is still open while the probes run. The result location is shared by the
  // whole program, so a probe that left its own record there would make the next DosFindNext
  // continue the wrong search.
  ASSERT_TRUE(DosFindFirst("D:\\WORK\\DATA\\*.BAK", 0x06));
  EXPECT_STREQ(walk.Name, "A.BAK");
  SearchRecord before = walk;

  // REPORT has no dot, so this call has to probe the drive in the middle of the walk.
  EXPECT_EQ(Resolve("REPORT").DirPath, "\\WORK\\DATA\\REPORT\\");
  char probe[PathSize];
  Fill(probe, "D:\\WORK\\DATA\\NONE");
  EXPECT_FALSE(EntryExists(probe, 0x07));

  EXPECT_EQ(FindResultLocation(), &walk);
  // Compares the whole record, since DOS keeps the state of the search in its reserved bytes, not
  // only the visible name.
  EXPECT_EQ(0, std::memcmp(&before, &walk, sizeof walk));
  ASSERT_TRUE(DosFindNext());
  EXPECT_STREQ(walk.Name, "B.BAK");
}

TEST_F(PathResolutionTest, EntryExistsFailsQuietlyOnEveryKindOfMiss) {
  drives.AddFile("D:\\WORK\\DATA\\A.BAK");
  // In turn: no matching file, a missing directory, a missing drive, and a file used as if it were
  // a directory.
  for (const char* pattern :
       {"D:\\WORK\\DATA\\*.TXT", "D:\\WORK\\NOPE\\*.*", "Q:\\*.*", "D:\\WORK\\DATA\\A.BAK\\X"}) {
    char p[PathSize];
    Fill(p, pattern);
    EXPECT_FALSE(EntryExists(p, 0x07)) << pattern;
  }
  char found[PathSize];
  // Lower case on purpose: the match has to ignore case, as the success two steps below shows.
  Fill(found, "d:\\work\\data\\a*");
  EXPECT_FALSE(EntryExists(found, 0x07)) << "a name pattern without a dot has no extension";
  Fill(found, "d:\\work\\data\\a*.*");
  EXPECT_TRUE(EntryExists(found, 0x07));
  // The misses must neither print a message nor end the program, as GetDir does for an invalid
  // drive.
  EXPECT_EQ(TestOutput(), "");
}

// Everything up to the first colon is cut from the text in place: XY:FOO gives drive Y and leaves
// FOO, A:B:C gives A and leaves B:C. Without a colon the current drive is returned and the text
// stays whole. With nothing before the colon, the colon itself is the result.
TEST_F(PathResolutionTest, SplitDriveTakesTheCharacterBeforeTheFirstColon) {
  struct Row {
    const char* rest;
    char drive;
    const char* left;
  };
  for (const Row& row : {Row{"*.BAK", 'D', "*.BAK"}, Row{"e:OLD", 'E', "OLD"},
                         Row{"XY:FOO", 'Y', "FOO"}, Row{"A:B:C", 'A', "B:C"},
                         Row{"d:", 'D', ""}, Row{":X", ':', "X"}, Row{"1:X", '1', "X"}}) {
    // Filled anew for each row, because SplitDrive shortens the array it is given.
    char rest[PathSize];
    Fill(rest, row.rest);
    EXPECT_EQ(SplitDrive(rest), row.drive) << row.rest;
    EXPECT_EQ(Text(rest), row.left) << row.rest;
  }
}

TEST_F(PathResolutionTest, DriveDirectoryAddsBothBackslashes) {
  char dir[PathSize];
  EXPECT_TRUE(DriveDirectory('D', dir));
  EXPECT_EQ(Text(dir), "\\WORK\\DATA\\");
  EXPECT_TRUE(DriveDirectory('E', dir));
  EXPECT_EQ(Text(dir), "\\");
  // 253 characters fill the array exactly with both backslashes.
  std::string long62 = std::string(40, 'A') + "\\" + std::string(212, 'B');
  drives.SetCurrentDirectory('D', "\\" + long62);
  EXPECT_TRUE(DriveDirectory('D', dir));
  EXPECT_EQ(std::string(dir, PathSize), "\\" + long62 + "\\");
  // 254 characters fill the array with the leading backslash; there is no
  // room left for the closing one, and the result says it is not whole.
  std::string long63 = long62 + "B";
  drives.SetCurrentDirectory('D', "\\" + long63);
  EXPECT_FALSE(DriveDirectory('D', dir));
  EXPECT_EQ(std::string(dir, PathSize), "\\" + long63);
  // With room for both it is whole.
  char roomy[PathSize + 3];
  EXPECT_TRUE(DriveDirectory('D', roomy));
  EXPECT_EQ(Text(roomy), "\\" + long63 + "\\");
  // 255 characters fill GetDir's own array: it may have been cut there.
  drives.SetCurrentDirectory('D', "\\" + long63 + "C");
  EXPECT_FALSE(DriveDirectory('D', roomy));
}

// Texts that would not fit their arrays never resolve to another directory.
class LongPathTest : public PathResolutionTest {
 protected:
  // A current directory of `length` characters with its leading backslash:
  // 9-character components and a last one of at least 2.
  std::string UseCurrentDirectory(std::size_t length, char last = 'Z') {
    std::string dir;
    while (dir.size() + 9 + 2 <= length) dir += "\\ABCDEFGH";
    dir += '\\';
    dir.resize(length, last);
    drives.SetCurrentDirectory('D', dir);
    return dir;
  }
};

TEST_F(LongPathTest, ADirectoryTooLongForDirPathLeavesItFull) {
  std::string current = UseCurrentDirectory(243);
  // Cut at 255, the working path would end inside LONGNAME and split into the
  // directory SUB and the name LONGNAM.
  Resolved r = Resolve("SUB\\LONGNAME\\*.BAK");
  std::string intended = current + "\\SUB\\LONGNAME\\";
  ASSERT_GT(intended.size(), PathSize);
  EXPECT_EQ(r.DirPath, intended.substr(0, PathSize));
  EXPECT_EQ(r.NamePart, "*");
  EXPECT_EQ(r.ExtPart, "BAK");
  EXPECT_EQ(r.FullSpec, ("D:" + intended).substr(0, PathSize));
}

TEST_F(LongPathTest, ACurrentDirectoryTooLongForDirPathLeavesItFull) {
  // GetDir gives 254 characters: with both backslashes 256.
  std::string current = UseCurrentDirectory(255);
  for (const char* spec : {"*.BAK", "D:", "REPORT"}) {
    Resolved r = Resolve(spec);
    EXPECT_EQ(r.DirPath, (current + "\\").substr(0, PathSize)) << spec;
    EXPECT_EQ(r.DirPath.size(), PathSize) << spec;
  }
  EXPECT_EQ(Resolve("REPORT").NamePart, "REPORT") << "unprobed, a file pattern";
}

TEST_F(LongPathTest, TheParentOfALongCurrentDirectoryIsExact) {
  std::string current = UseCurrentDirectory(255);
  std::string parent = current.substr(0, current.rfind('\\') + 1);
  Resolved r = Resolve("..\\*.BAK");
  EXPECT_EQ(r.DirPath, parent);
  EXPECT_EQ(r.FullSpec, ("D:" + parent + "*.BAK").substr(0, PathSize));
}

TEST_F(LongPathTest, ACurrentDirectoryThatFillsGetDirsArrayIsNotTrustedForItsParent) {
  // 255 characters without the leading backslash: GetDir's text has no room
  // for a terminator, so its end may have been cut.
  std::string current = "\\" + std::string(30, 'A') + "\\" + std::string(224, 'B');
  drives.SetCurrentDirectory('D', current);
  Resolved r = Resolve("..\\*.BAK");
  EXPECT_EQ(r.DirPath.size(), PathSize);
  EXPECT_EQ(r.DirPath, current.substr(0, PathSize));
}

TEST_F(LongPathTest, ABareNameIsProbedOnlyWhenItsProbeTextFits) {
  struct Row {
    std::size_t currentLength;  // with the leading backslash
    const char* expectName;
    const char* expectExt;
  };
  // "D:" + current + "\" + "REPORTDIR": 255 characters at 243, 256 at 244.
  for (const Row& row : {Row{243, "*", "*"}, Row{244, "REPORTDIR", "*"}}) {
    // A last component of its own for each row: names past 8 characters
    // match by their first 8.
    std::string current = UseCurrentDirectory(row.currentLength, row.expectName[0] == '*' ? 'Z' : 'Y');
    drives.AddDirectory("D:" + current + "\\REPORTDIR");
    Resolved r = Resolve("REPORTDIR");
    EXPECT_EQ(r.NamePart, row.expectName) << row.currentLength;
    EXPECT_EQ(r.ExtPart, row.expectExt) << row.currentLength;
  }
}

}  // namespace
}  // namespace kolv
