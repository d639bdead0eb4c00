// The record of a whole run, in each verification mode, on both backends:
// the list before its question, a line per file removed as it goes, the
// refusal that ends the run, and nothing for a file no longer there.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "support/file_service_doubles.h"
#include "support/in_process.h"
#include "verify_fixture.h"

namespace kolv {
namespace {

struct RecordCase {
  const char* name;
  std::string tail;
  std::string keys;
  const char* readOnly;  // a file Erase refuses, or nullptr
  const char* vanishes;  // a file someone else deletes before the first Erase, or nullptr
  int exitCode;
  // The record's lines, "@X" standing for the quoted host path of D:\WORK\X.BAK.
  std::vector<std::string> lines;
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

const RecordCase RecordCases[] = {
    {"list_yes", "*.BAK", "y", nullptr, nullptr, 0,
     {"kolv: listed 3 files", "@A", "@B", "@C", "removed @A", "removed @B", "removed @C"}},
    {"list_no", "*.BAK", "n", nullptr, nullptr, 0, {"kolv: listed 3 files", "@A", "@B", "@C"}},
    {"list_end_of_input", "*.BAK", "", nullptr, nullptr, 0,
     {"kolv: listed 3 files", "@A", "@B", "@C"}},
    {"list_one_file", "A.BAK", "y", nullptr, nullptr, 0, {"kolv: listed 1 file", "@A", "removed @A"}},
    {"list_twice", "A.BAK A.BAK", "y", nullptr, nullptr, 0,
     {"kolv: listed 2 files", "@A", "@A", "removed @A"}},
    {"list_refused", "*.BAK", "y", "B", nullptr, 1,
     {"kolv: listed 3 files", "@A", "@B", "@C", "removed @A",
      "kolv: cannot remove @B: Permission denied"}},
    {"no_verify", "*.BAK /N", "", nullptr, nullptr, 0, {"removed @A", "removed @B", "removed @C"}},
    {"no_verify_vanished", "*.BAK /N", "", nullptr, "B", 0, {"removed @A", "removed @C"}},
    {"no_verify_refused", "*.BAK /N", "", "B", nullptr, 1,
     {"removed @A", "kolv: cannot remove @B: Permission denied"}},
    {"individual", "*.BAK /I", "yny", nullptr, nullptr, 0, {"removed @A", "removed @C"}},
    {"individual_quit", "*.BAK /I", "yq", nullptr, nullptr, 0, {"removed @A"}},
    {"individual_refused", "*.BAK /I", "nyy", "B", nullptr, 1,
     {"kolv: cannot remove @B: Permission denied"}},
};

// The record's lines with every "@X" as the path the drives give, in single
// quotes: the paths of these trees hold no byte that needs more.
std::string Expected(const VerifyDrives& drives, const std::vector<std::string>& lines) {
  std::string record;
  for (std::string line : lines) {
    const std::size_t at = line.find('@');
    if (at != std::string::npos) {
      const std::string path = drives.RecordedPath("D:\\WORK\\" + line.substr(at + 1, 1) + ".BAK");
      for (char c : path) EXPECT_TRUE(c > ' ' && c < 0x7F && c != '\'') << path;
      line.replace(at, 2, "'" + path + "'");
    }
    record += line + "\n";
  }
  return record;
}

class RecordOfARun : public ::testing::TestWithParam<std::tuple<Backend, RecordCase>> {};

TEST_P(RecordOfARun, HoldsTheListAndEachFileRemovedOrRefused) {
  const RecordCase& c = std::get<1>(GetParam());
  VerifyDrives drives(std::get<0>(GetParam()));
  for (const char* file : {"D:\\WORK\\A.BAK", "D:\\WORK\\B.BAK", "D:\\WORK\\C.BAK"})
    drives.AddFile(file);
  if (c.readOnly != nullptr) drives.MakeReadOnly(std::string("D:\\WORK\\") + c.readOnly + ".BAK");
  if (c.vanishes != nullptr)
    drives.RemoveAtFirstErase(std::string("D:\\WORK\\") + c.vanishes + ".BAK");
  KolvResult result = RunOn(drives, c.tail, c.keys);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
  EXPECT_EQ(result.record, Expected(drives, c.lines));
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordOfARun, OnBothBackends(RecordCases), BackendCaseName());

// The record as it stood at each Erase.
class RecordAtEachErase : public ForwardingFiles {
 public:
  explicit RecordAtEachErase(FileServices& inner) : ForwardingFiles(inner) {}
  int Erase(const char* name) override {
    seen.push_back(TestRecord());
    return ForwardingFiles::Erase(name);
  }
  std::vector<std::string> seen;
};

class RecordAsItHappens : public ::testing::TestWithParam<Backend> {};

// Each file's line is out before the next file is erased, and the list
// before the first.
TEST_P(RecordAsItHappens, EachLineIsWrittenBeforeTheNextErase) {
  VerifyDrives drives(GetParam());
  for (const char* file : {"D:\\WORK\\A.BAK", "D:\\WORK\\B.BAK"}) drives.AddFile(file);
  RecordAtEachErase watched(*drives.Start());
  KolvResult result = RunKolvInProcess("*.BAK", &watched, "y");
  const std::string list = Expected(drives, {"kolv: listed 2 files", "@A", "@B"});
  EXPECT_EQ(watched.seen,
            (std::vector<std::string>{list, list + Expected(drives, {"removed @A"})}));
  EXPECT_EQ(result.record, list + Expected(drives, {"removed @A", "removed @B"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordAsItHappens,
                         ::testing::Values(Backend::Memory, Backend::Host),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return std::string(BackendName(info.param));
                         });

// A list longer than the blocks it is written in (64 KiB) comes whole and in
// order.
TEST(RecordOfALongList, ComesWholeAndInOrder) {
  VerifyDrives drives(Backend::Memory);
  std::string expected = "kolv: listed 3500 files\n";
  for (int i = 0; i < 3500; ++i) {
    const std::string name = 'F' + std::to_string(10000 + i) + ".BAK";
    drives.AddFile("D:\\WORK\\" + name);
    expected += "'/D/WORK/" + name + "'\n";
  }
  ASSERT_GT(expected.size(), 1u << 16);
  KolvResult result = RunOn(drives, "*.BAK", std::string(300, 'n'));
  EXPECT_EQ(result.record, expected);
}

// A shell's glob over a large directory: each file a word of its own, a whole
// DOS path, the line far past the system's 255 characters. Every file is
// listed, in the order named.
TEST(RecordOfAShellGlob, ListsTwentyThousandNamedFilesWhole) {
#ifdef _WIN32
  // Under Wine each search of a name reads the directory again: a line of a
  // thousand names is past the system's 255 characters all the same.
  constexpr int count = 1000;
#else
  constexpr int count = 20000;
#endif
  VerifyDrives drives(Backend::Host);
  std::string tail;
  std::string expected = "kolv: listed " + std::to_string(count) + " files\n";
  for (int i = 0; i < count; ++i) {
    const std::string path = "D:\\WORK\\F" + std::to_string(100000 + i) + ".BAK";
    drives.AddFile(path);
    tail += path + ' ';
    expected += '\'' + drives.RecordedPath(path) + "'\n";
  }
  KolvRun run;
  run.commandTail = tail;
  run.files = drives.Start();
  run.heap = std::size_t{1} << 26;
  KolvResult result = RunKolvInProcess(run);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // Compared whole, shown by its start: the two are some 1.5 MB.
  EXPECT_TRUE(result.record == expected) << result.record.substr(0, 200);
  EXPECT_EQ(result.closingLines, "kolv: no files deleted\n");
  EXPECT_TRUE(drives.Erases().empty());
}

// A listed directory gone after the question, moved away or moved away with
// a file put in its place: the screen reports a path not found whatever the
// host met on the way, and the record's words agree with it.
struct GoneDirectory {
  const char* name;
  bool fileInItsPlace;  // the host then meets ENOTDIR on the way
};

void PrintTo(const GoneDirectory& c, std::ostream* out) { *out << c.name; }

class RecordOfAGoneDirectory : public ::testing::TestWithParam<GoneDirectory> {};

TEST_P(RecordOfAGoneDirectory, SaysWhatTheScreenSays) {
  VerifyDrives drives(Backend::Host);
  drives.AddFile("D:\\WORK\\A.BAK");
  drives.AddFile("D:\\WORK\\OLD\\X.BAK");
  const bool file = GetParam().fileInItsPlace;
  drives.BeforeFirstErase([&drives, file] {
    TempTree& tree = drives.Tree();
    ASSERT_EQ(std::rename(tree.Path("WORK/OLD").c_str(), tree.Path("WORK/MOVED").c_str()), 0);
    if (file) tree.AddFile("WORK/OLD", "a file");
  });
  KolvResult result = RunOn(drives, "*.BAK /S /N", "");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Erase : path not found (D:\\WORK\\OLD\\X.BAK)\n");
  EXPECT_EQ(result.record, "removed '" + drives.Tree().Path("WORK/A.BAK") + "'\nkolv: cannot remove '" +
                               drives.Tree().Path("WORK/OLD/X.BAK") +
                               "': No such file or directory\n");
  EXPECT_TRUE(drives.Tree().Exists("WORK/MOVED/X.BAK"));
}

INSTANTIATE_TEST_SUITE_P(Changes, RecordOfAGoneDirectory,
                         ::testing::Values(GoneDirectory{"MovedAway", false},
                                           GoneDirectory{"AFileInItsPlace", true}),
                         [](const ::testing::TestParamInfo<GoneDirectory>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kolv
