// The Win32 file services on a real temporary tree: short names as the file
// system keeps them, the file system's own attribute bits, junctions never
// followed, and an erase that deletes only the file the search listed.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/dos.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_files.h"
#include "windows_tree.h"

namespace kolv {
namespace {

// The tree is drive D:, its directory WORK the current one.
class WindowsFilesTest : public ::testing::Test {
 protected:
  WindowsFilesTest() { tree.AddDirectory(L"WORK"); }

  WindowsFiles Files() { return WindowsFiles({{'D', tree.Root(), tree.Path(L"WORK")}}, 'D'); }

  // The DOS name the file system's short name gives: upper-cased.
  std::string DosNameOf(const std::wstring& relative) {
    std::string name = Utf8FromWide(tree.ShortName(relative));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  }

  // "NAME attr" for each entry found, in order.
  static std::vector<std::string> List(WindowsFiles& files, const char* pattern,
                                       std::uint8_t mask) {
    std::vector<std::string> found;
    SearchRecord rec{};
    for (int code = files.FindFirst(pattern, mask, rec); code == DosOk; code = files.FindNext(rec)) {
      char attr[8];
      std::snprintf(attr, sizeof attr, " %02X", rec.Attr);
      found.push_back(std::string(rec.Name) + attr);
    }
    return found;
  }

  WindowsTree tree;
};

struct ListingCase {
  const char* name;
  const wchar_t* host;        // a file in WORK
  unsigned long attributes;   // FILE_ATTRIBUTE_* set on it
  std::uint8_t mask;
  bool found;
  std::uint8_t attr;          // as listed
};

const ListingCase ListingCases[] = {
    {"LegalNameUpperCased", L"readme.md", 0, 0x06, true, 0x20},
    {"LongNameByItsShortName", L"A Long File Name.txt", 0, 0x06, true, 0x20},
    {"NameWithBlanksAndDots", L"my.old.notes.bak", 0, 0x06, true, 0x20},
    {"ReadOnlyFoundWithAnyMask", L"locked.txt", FILE_ATTRIBUTE_READONLY, 0x00, true, 0x21},
    {"HiddenFoundWithHiddenMask", L"secret.txt", FILE_ATTRIBUTE_HIDDEN, 0x06, true, 0x22},
    {"HiddenLeftOutWithoutIt", L"secret.txt", FILE_ATTRIBUTE_HIDDEN, 0x00, false, 0},
    {"SystemFoundWithSystemMask", L"boot.sys", FILE_ATTRIBUTE_SYSTEM, 0x04, true, 0x24},
    {"SystemLeftOutWithoutIt", L"boot.sys", FILE_ATTRIBUTE_SYSTEM, 0x02, false, 0},
};

class Listing : public WindowsFilesTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(Listing, ShowsTheEntryUnderTheFileSystemsShortNameWithItsOwnBits) {
  const ListingCase& c = GetParam();
  std::wstring relative = std::wstring(L"WORK\\") + c.host;
  tree.AddFile(relative);
  tree.AddFile(L"WORK\\other.dat");
  if (c.attributes != 0) tree.AddAttributes(relative, c.attributes);
  const std::string dos = DosNameOf(relative);
  WindowsFiles files = Files();
  std::vector<std::string> listed = List(files, "*.*", c.mask);
  std::vector<std::string> expected;
  char line[32];
  std::snprintf(line, sizeof line, "%s %02X", dos.c_str(), c.attr);
  if (c.found) expected.push_back(line);
  expected.push_back("OTHER.DAT 20");
  // In the order of the host names: the short name may sort elsewhere.
  std::sort(expected.begin(), expected.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
  if (c.found) {
    // The name found is the name that erases it (read-only aside).
    int code = files.Erase(dos.c_str());
    EXPECT_EQ(code, (c.attributes & FILE_ATTRIBUTE_READONLY) ? DosAccessDenied : DosOk);
    EXPECT_EQ(tree.Exists(relative), (c.attributes & FILE_ATTRIBUTE_READONLY) != 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, Listing, ::testing::ValuesIn(ListingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The list shows the long name beside its short name: the file services
// give it as the screen's cells, code page 437 where it has the character.
TEST_F(WindowsFilesTest, GivesTheLongNameAsCells) {
  struct Row {
    const wchar_t* host;
    std::string cells;
  };
  for (const Row& row : {Row{L"A Long File Name.txt", "A Long File Name.txt"},
                         Row{L"caf\u00e9 notes.txt", "caf\x82 notes.txt"},
                         Row{L"\u041e\u0442\u0447\u0451\u0442.txt", "?????.txt"}}) {
    const std::wstring relative = std::wstring(L"WORK\\") + row.host;
    tree.AddFile(relative);
    const std::string dos = DosNameOf(relative);
    WindowsFiles files = Files();
    std::string cells;
    ASSERT_TRUE(files.HostName(dos.c_str(), cells)) << dos;
    EXPECT_EQ(cells, row.cells) << dos;
  }
  WindowsFiles files = Files();
  std::string cells;
  EXPECT_FALSE(files.HostName("NOSUCH.TXT", cells));
}

TEST_F(WindowsFilesTest, TheRootListsNoDotEntriesAndADirectoryCarriesTen) {
  tree.AddDirectory(L"WORK\\Sub Folder");
  WindowsFiles files = Files();
  EXPECT_EQ(List(files, "D:\\*.*", 0x16), (std::vector<std::string>{"WORK 10"}));
  std::string sub = DosNameOf(L"WORK\\Sub Folder");
  EXPECT_EQ(List(files, "*.*", 0x10),
            (std::vector<std::string>{". 10", ".. 10", sub + " 10"}));
}

// For reading the program's arguments: a host path, with '/' or '\\', is its
// entry's DOS full name by short names; the drive's root itself and a path
// naming nothing are told apart.
TEST_F(WindowsFilesTest, AHostPathNamesItsEntryByShortNames) {
  tree.AddFile(L"WORK\\Makefile");
  tree.AddFile(L"WORK\\A Long File Name.txt");
  tree.AddDirectory(L"WORK\\sub");
  WindowsFiles files = Files();
  std::string root = Utf8FromWide(tree.Root());
  std::replace(root.begin(), root.end(), '\\', '/');
  std::string dos;
  EXPECT_EQ(files.NameHostPath((root + "/WORK/Makefile").c_str(), dos), HostNamed::Entry);
  EXPECT_EQ(dos, "D:\\WORK\\MAKEFILE.");
  EXPECT_EQ(files.NameHostPath((root + "/WORK/A Long File Name.txt").c_str(), dos),
            HostNamed::Entry);
  EXPECT_EQ(dos, "D:\\WORK\\" + DosNameOf(L"WORK\\A Long File Name.txt"));
  EXPECT_EQ(files.NameHostPath((root + "/WORK/sub/").c_str(), dos), HostNamed::Entry);
  EXPECT_EQ(dos, "D:\\WORK\\SUB\\");
  EXPECT_EQ(files.NameHostPath((root + "/WORK/sub/..").c_str(), dos), HostNamed::Entry);
  EXPECT_EQ(dos, "D:\\WORK\\");
  EXPECT_EQ(files.NameHostPath(root.c_str(), dos), HostNamed::Root);
  EXPECT_EQ(files.NameHostPath((root + "/WORK/none.txt").c_str(), dos), HostNamed::Nothing);
  EXPECT_EQ(files.NameHostPath((root + "/nodir/x.bak").c_str(), dos), HostNamed::Nothing);
}

TEST_F(WindowsFilesTest, TheCurrentDirectoryIsGivenInShortNames) {
  tree.AddDirectory(L"WORK\\Long Directory Name");
  WindowsFiles files({{'D', tree.Root(), tree.Path(L"WORK\\Long Directory Name")}}, 'D');
  char dir[PathSize] = {};
  ASSERT_EQ(files.GetDir(4, dir, sizeof dir), DosOk);
  EXPECT_EQ(std::string(dir), "WORK\\" + DosNameOf(L"WORK\\Long Directory Name"));
  EXPECT_EQ(files.CurrentDrive(), 3);
  EXPECT_EQ(files.GetDir(5, dir, sizeof dir), DosInvalidDrive);
  SearchRecord rec{};
  EXPECT_EQ(files.FindFirst("E:\\*.*", 0x16, rec), DosPathNotFound);
}

// A junction made here, or where Win32 makes none (Wine), a directory link
// the build made beside the test (KOLV_LINK_TREE: target\\inside.bak and
// WORK\\link to target), which the file system shows as a reparse point.
TEST_F(WindowsFilesTest, AJunctionIsAnEntryOfItsOwnNeverEnteredAndNeverDeletedThrough) {
  std::wstring root = tree.Root();
  tree.AddDirectory(L"target");
  tree.AddFile(L"target\\inside.bak");
  if (!tree.AddJunction(L"WORK\\link", L"target")) {
    const char* made = std::getenv("KOLV_LINK_TREE");
    if (made == nullptr) GTEST_SKIP() << "this file system makes no directory junctions";
    root = WideFromOem(made);
  }
  auto exists = [&](const wchar_t* relative) {
    return GetFileAttributesW((root + L"\\" + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  WindowsFiles files({{'D', root, root + L"\\WORK"}}, 'D');
  // Listed as a file, so no walk goes into it ...
  EXPECT_EQ(List(files, "*.*", 0x16), (std::vector<std::string>{". 10", ".. 10", "LINK 20"}));
  // ... nor does a path through it lead anywhere.
  SearchRecord rec{};
  EXPECT_EQ(files.FindFirst("LINK\\*.*", 0x16, rec), DosPathNotFound);
  // Erasing it removes the junction alone, or, where the system opens only
  // what it points to (Wine), refuses: the directory stays either way.
  const int code = files.Erase("LINK");
  if (code == DosOk)
    EXPECT_FALSE(exists(L"WORK\\link"));
  else
    EXPECT_EQ(code, DosAccessDenied);
  EXPECT_TRUE(exists(L"target\\inside.bak"));
}

struct EraseCase {
  const char* name;
  // What happens to WORK\a.bak between the search and the erase.
  enum Change { Nothing, Replaced, Vanished, MadeReadOnly } change;
  int code;
  bool remains;  // a file named a.bak is there after the erase
};

const EraseCase EraseCases[] = {
    {"TheFileListedGoes", EraseCase::Nothing, DosOk, false},
    {"AFileMadeAgainIsLeftAlone", EraseCase::Replaced, DosFileNotFound, true},
    {"AFileGoneIsNotFound", EraseCase::Vanished, DosFileNotFound, false},
    {"AReadOnlyFileIsRefused", EraseCase::MadeReadOnly, DosAccessDenied, true},
};

class Erasing : public WindowsFilesTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(Erasing, DeletesOnlyTheFileTheSearchListed) {
  const EraseCase& c = GetParam();
  tree.AddFile(L"WORK\\a.bak", "old");
  tree.AddFile(L"WORK\\b.bak", "keep");
  WindowsFiles files = Files();
  ASSERT_EQ(List(files, "*.BAK", 0x06).size(), 2u);
  if (c.change == EraseCase::Replaced || c.change == EraseCase::Vanished) tree.Remove(L"WORK\\a.bak");
  if (c.change == EraseCase::Replaced) {
    // Another file on the way, so the new one is not given the old one's index.
    tree.AddFile(L"WORK\\spacer.tmp");
    tree.AddFile(L"WORK\\a.bak", "new");
  }
  if (c.change == EraseCase::MadeReadOnly) tree.AddAttributes(L"WORK\\a.bak", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(files.Erase("D:\\WORK\\A.BAK"), c.code);
  EXPECT_EQ(tree.Exists(L"WORK\\a.bak"), c.remains);
  EXPECT_TRUE(tree.Exists(L"WORK\\b.bak"));
  // The record's words for a refusal: the system's message, on one line.
  const std::string words = files.EraseErrorWords();
  if (c.code == DosAccessDenied) {
    EXPECT_NE(words, "");
    EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << words;
    EXPECT_NE(words.back(), '.') << words;
  }
  if (c.code == DosOk) {
    EXPECT_EQ(words, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, Erasing, ::testing::ValuesIn(EraseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  const char* erase;
  int code;
};

const RefusalCase RefusalCases[] = {
    {"ADirectory", "SUB", DosAccessDenied},
    {"ADotEntry", "..", DosAccessDenied},
    {"NoSuchFile", "NONE.TXT", DosFileNotFound},
    {"AWildcard", "*.TXT", DosFileNotFound},
    {"NoSuchDirectory", "NODIR\\A.TXT", DosPathNotFound},
    {"ThroughAFile", "A.TXT\\B.TXT", DosPathNotFound},
    {"NoSuchDrive", "Q:\\A.TXT", DosPathNotFound},
};

class Refusals : public WindowsFilesTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, GiveTheDosCodeAndDeleteNothing) {
  tree.AddDirectory(L"WORK\\sub");
  tree.AddFile(L"WORK\\a.txt");
  WindowsFiles files = Files();
  EXPECT_EQ(files.Erase(GetParam().erase), GetParam().code);
  EXPECT_TRUE(tree.Exists(L"WORK\\sub"));
  EXPECT_TRUE(tree.Exists(L"WORK\\a.txt"));
}

INSTANTIATE_TEST_SUITE_P(Names, Refusals, ::testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file system's short names alias long names as tail names do: a
// pattern lists one only where the long name matches it too, a Linux
// user's pattern case-exactly, and a short name without wildcards finds its
// entry where a word named that entry.
TEST_F(WindowsFilesTest, ListsAShortNamedEntryWhereItsLongNameAgrees) {
  for (const wchar_t* name : {L"WORK\\Meeting Notes.bak", L"WORK\\file.bakup", L"WORK\\a.bak",
                              L"WORK\\page.html", L"WORK\\x.C"})
    tree.AddFile(name);
  const std::string meeting = DosNameOf(L"WORK\\Meeting Notes.bak");
  const std::string bakup = DosNameOf(L"WORK\\file.bakup");
  WindowsFiles files = Files();
  files.ReadPattern("*.c", true);
  std::vector<std::string> dos = List(files, "*.BAK", 0x06);
  std::sort(dos.begin(), dos.end());
  std::vector<std::string> expected = {"A.BAK 20", meeting + " 20"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dos, expected);
  EXPECT_EQ(List(files, "*.HTM", 0x06), std::vector<std::string>{});
  EXPECT_EQ(List(files, "*.C", 0x06), std::vector<std::string>{});
  EXPECT_EQ(List(files, bakup.c_str(), 0x06), std::vector<std::string>{});
  ASSERT_TRUE(files.NameExactly(bakup.c_str()));
  EXPECT_EQ(List(files, bakup.c_str(), 0x06), std::vector<std::string>{bakup + " 20"});
}

}  // namespace
}  // namespace kolv
