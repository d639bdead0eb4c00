// What a whole run makes of the files the search put in the list, on real
// host directories: every line the list shows, page by page, the record's
// listed block and each Erase of the deletion pass, against the files each
// case says the search finds, in its order. Paths near 255 characters and
// full names past them, tail names beside their host names, and a file that
// two filespecs list, which is listed, recorded and erased twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "support/in_process.h"
#include "support/work_window.h"
#include "verify_fixture.h"

namespace kolv {
namespace {

struct ListedFile {
  std::string dos;   // the 8.3 name the list shows
  std::string host;  // the host name it stands for
};

struct ListedDirectory {
  std::string path;  // the DOS path, ending in '\'; every component its own 8.3 name
  std::vector<ListedFile> files;
};

struct ListCase {
  const char* name;
  std::vector<std::string> tree;  // host files, as D:\WORK\... with their host names
  std::string tail;
  std::vector<ListedDirectory> listed;  // what the search finds, in its order
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// D:\WORK\ and `levels` components of 8 characters: 8 + 9 * levels
// characters, 251 at 27, where a search for *.* (254) still fits.
std::string Deep(int levels) {
  std::string path = "D:\\WORK\\";
  for (int level = 0; level < levels; ++level) path += "ABCDEFGH\\";
  return path;
}

std::vector<std::string> Numbered(const std::string& dir, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(dir + "F" + std::to_string(10 + i) + ".BAK");
  return names;
}

std::vector<ListedFile> NumberedListed(int from, int count) {
  std::vector<ListedFile> files;
  for (int i = from; i < from + count; ++i) {
    const std::string name = "F" + std::to_string(10 + i) + ".BAK";
    files.push_back({name, name});
  }
  return files;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const ListCase ListCases[] = {
    // Host name bytes order: upper case first; a.bak is an 8.3 name of its
    // own once upper-cased and shows alone.
    {"tail_names",
     {"D:\\WORK\\Long File Name.bak", "D:\\WORK\\a.bak", "D:\\WORK\\meeting agenda.bak",
      "D:\\WORK\\meeting notes.bak", "D:\\WORK\\KEEP.TXT"},
     "*.BAK",
     {{"D:\\WORK\\",
       {{"LONGFI~1.BAK", "Long File Name.bak"},
        {"A.BAK", "a.bak"},
        {"MEETIN~1.BAK", "meeting agenda.bak"},
        {"MEETIN~2.BAK", "meeting notes.bak"}}}}},
    // 251 characters of path: the heading cut to its end, the full names
    // past 255 characters erased whole.
    {"long_paths",
     {Deep(13) + "MID.BAK", Deep(27) + "F.BAK", Deep(27) + "deep notes.bak"},
     "*.* /S",
     {{Deep(13), {{"MID.BAK", "MID.BAK"}}},
      {Deep(27), {{"F.BAK", "F.BAK"}, {"DEEPNO~1.BAK", "deep notes.bak"}}}}},
    // Each filespec appends its own directories: the same one twice, the
    // file both match in each.
    {"listed_twice",
     {"D:\\WORK\\A.BAK", "D:\\WORK\\meeting notes.bak", "D:\\WORK\\SUB\\B.BAK",
      "D:\\WORK\\SUB\\C.TXT"},
     "*.BAK MEETIN*.* /S",
     {{"D:\\WORK\\", {{"A.BAK", "A.BAK"}, {"MEETIN~1.BAK", "meeting notes.bak"}}},
      {"D:\\WORK\\SUB\\", {{"B.BAK", "B.BAK"}}},
      {"D:\\WORK\\", {{"MEETIN~1.BAK", "meeting notes.bak"}}}}},
    // Long chains over several pages, twice over.
    {"pages",
     Joined(Numbered("D:\\WORK\\", 30), Numbered("D:\\WORK\\OLD\\", 5)),
     "*.BAK F1*.BAK /S",
     {{"D:\\WORK\\", NumberedListed(0, 30)},
      {"D:\\WORK\\OLD\\", NumberedListed(0, 5)},
      {"D:\\WORK\\", NumberedListed(0, 10)},
      {"D:\\WORK\\OLD\\", NumberedListed(0, 5)}}},
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A file's line: its 8.3 name, and its host name from column 18 where the
// 8.3 name is a tail name.
std::string FileLine(const ListedFile& file) {
  std::string line = "   " + file.dos;
  if (Upper(file.host) == file.dos) return line;
  line.resize(3 + 12, ' ');
  return line + "  " + file.host;
}

class ListedFiles : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListedFiles, AreShownRecordedAndErasedAsTheSearchFoundThem) {
  const ListCase& c = GetParam();
  VerifyDrives drives(Backend::Host);
  for (const std::string& file : c.tree) drives.AddFile(file);

  std::vector<std::string> lines;
  std::vector<std::string> erases;
  std::string listed;
  std::string removed;
  std::vector<std::string> seen;
  std::size_t count = 0;
  for (const ListedDirectory& dir : c.listed) {
    lines.push_back(ListLinePath(dir.path));
    for (const ListedFile& file : dir.files) {
      lines.push_back(FileLine(file));
      const std::string path = "'" + drives.RecordedPath(dir.path + file.host) + "'";
      listed += path + "\n";
      ++count;
      const std::string name = dir.path + file.dos;
      const bool again = std::find(seen.begin(), seen.end(), name) != seen.end();
      // A file listed twice is gone at its second Erase: not found.
      erases.push_back(name + (again ? " 2" : " 0"));
      if (!again) removed += "removed " + path + "\n";
      seen.push_back(name);
    }
  }
  lines.push_back("");

  // 13 lines a page; each pause and the question show the last 13 written.
  constexpr std::size_t Page = 13;
  const std::size_t pages = lines.size() / Page + 1;
  std::string keys(pages - 1, ' ');
  keys += 'y';
  KolvResult result = RunOn(drives, c.tail, keys);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  ASSERT_EQ(result.waits.size(), pages);
  for (std::size_t page = 0; page < pages; ++page) {
    const std::size_t written = std::min(lines.size(), Page * (page + 1));
    std::vector<std::string> rows(lines.begin() + static_cast<long>(written - std::min(written, Page)),
                                  lines.begin() + static_cast<long>(written));
    rows.push_back(page + 1 < pages ? "More ... Press any key" : "Delete these files? [Y/N]");
    EXPECT_EQ(WorkRows(result.waits[page]), Rows(rows)) << "page " << page + 1;
  }
  EXPECT_EQ(result.record, "kolv: listed " + std::to_string(count) + " files\n" + listed + removed);
  EXPECT_EQ(drives.Erases(), erases);
  for (const std::string& file : c.tree)
    EXPECT_EQ(drives.Exists(file), file.size() > 4 && file.substr(file.size() - 4) == ".TXT") << file;
}

INSTANTIATE_TEST_SUITE_P(Trees, ListedFiles, ::testing::ValuesIn(ListCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kolv
