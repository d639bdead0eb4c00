// Tables compacted once a walk is done with them: later filespecs of the run
// list what they would list alone, kept entries answer their short names
// before and after the directory is read again, names let go are found
// again, and an erase still checks the file it names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "support/host_files_fixture.h"

namespace kolv {
namespace {

class TableCompactionTest : public HostFilesTest {
 protected:
  // The program's walk from `dir`: the files `pattern` selects, each with its
  // host name, then the subdirectories, one record per level.
  void Walk(const std::string& dir, const std::string& pattern, std::vector<std::string>& listed) {
    SearchRecord rec{};
    for (int code = files_->FindFirst((dir + pattern).c_str(), FileMask, rec); code == DosOk;
         code = files_->FindNext(rec))
      listed.push_back(dir + rec.Name + " = " + HostName(dir + rec.Name));
    for (int code = files_->FindFirstSubdirectory((dir + "*.*").c_str(), rec); code == DosOk;
         code = files_->FindNextSubdirectory(rec))
      Walk(dir + rec.Name + "\\", pattern, listed);
  }

  std::vector<std::string> Walk(const std::string& pattern) {
    std::vector<std::string> listed;
    Walk("D:\\", pattern, listed);
    return listed;
  }

  std::string HostName(const std::string& name) {
    std::string cells;
    return files_->HostName(name.c_str(), cells) ? cells : "(none)";
  }

  // Directories that list something, that list nothing (and so are dropped
  // from memory during the walk), tail names, and more directories than a
  // walk keeps unused.
  void MakeTree() {
    for (const char* name :
         {"a.bak", "b.txt", "Long Name One.txt", "Long Name Two.bak", "Project One/meeting notes.bak",
          "Project One/meeting agenda.bak", "Project One/meeting minutes.txt", "Project One/readme.txt",
          "Project One/src/main.txt", "Project One/src/old.bak", "Project One/src/deep/x.txt",
          "docs/report 2024.txt", "docs/report 2025.txt", "docs/archive/report.bak", "plain/one.txt",
          "plain/two.doc", "plain/sub/three.txt"})
      tree_.AddFile(name);
    for (int i = 0; i < 80; ++i) {
      std::string dir = "zbulk/d" + std::to_string(i) + "/";
      tree_.AddFile(dir + "f.txt");
      if (i % 7 == 0) tree_.AddFile(dir + "Gone Soon " + std::to_string(i) + ".bak");
    }
  }
};

// ---- several filespecs in one run ----

struct SequenceCase {
  const char* name;
  const char* first;
  const char* second;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.first << " then " << c.second; }

class LaterFilespecTest : public TableCompactionTest, public ::testing::WithParamInterface<SequenceCase> {};

// The second walk searches tables the first one compacted: it lists what a
// run of its own lists, every file under the same name.
TEST_P(LaterFilespecTest, ListsWhatARunOfItsOwnLists) {
  const SequenceCase& c = GetParam();
  MakeTree();
  Start();
  std::vector<std::string> first = Walk(c.first);
  ASSERT_FALSE(first.empty());
  ASSERT_GT(HostFilesInUse().Compacted, 0u);
  std::vector<std::string> second = Walk(c.second);
  std::vector<std::string> firstAgain = Walk(c.first);

  Start();
  EXPECT_EQ(second, Walk(c.second));
  Start();
  EXPECT_EQ(firstAgain, Walk(c.first));
  EXPECT_EQ(firstAgain, first);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, LaterFilespecTest,
    ::testing::Values(SequenceCase{"BakThenTxt", "*.BAK", "*.TXT"}, SequenceCase{"TxtThenBak", "*.TXT", "*.BAK"},
                      SequenceCase{"BakTwice", "*.BAK", "*.BAK"}, SequenceCase{"BakThenAll", "*.BAK", "*.*"},
                      SequenceCase{"TailsThenTheirKin", "MEET*.BAK", "MEET*.*"}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// A directory the walk listed nothing in is let go by its compacted parent;
// a path through it still leads there, and a name in it is still found.
TEST_F(TableCompactionTest, APathThroughANameLetGoStillResolves) {
  MakeTree();
  Start();
  ASSERT_FALSE(Walk("*.BAK").empty());
  EXPECT_EQ(Names("D:\\PLAIN\\SUB\\*.TXT", FileMask), std::vector<std::string>{"THREE.TXT"});
  EXPECT_EQ(HostName("D:\\PLAIN\\TWO.DOC"), "two.doc");
  EXPECT_EQ(HostName("D:\\LONGNA~1.TXT"), "Long Name One.txt");
}

// ---- short names ----

// Kept entries answer the names they were listed under while compacted, and
// after the directory is read again with new entries before them in name
// order; the new ones never take a kept name.
TEST_F(TableCompactionTest, KeptEntriesKeepTheirShortNames) {
  for (const char* name : {"sub/meeting agenda.bak", "sub/meeting notes.bak", "sub/meeting agenda.txt",
                           "sub/meeting minutes.txt", "sub/keep/x.bak"})
    tree_.AddFile(name);
  Start();
  ASSERT_EQ(Walk("*.BAK"), (std::vector<std::string>{"D:\\SUB\\MEETIN~1.BAK = meeting agenda.bak",
                                                     "D:\\SUB\\MEETIN~2.BAK = meeting notes.bak",
                                                     "D:\\SUB\\KEEP\\X.BAK = x.bak"}));
  const std::size_t compacted = HostFilesInUse().Compacted;
  ASSERT_GT(compacted, 0u);
  EXPECT_EQ(HostName("D:\\SUB\\MEETIN~1.BAK"), "meeting agenda.bak");
  EXPECT_EQ(HostName("D:\\SUB\\MEETIN~2.BAK"), "meeting notes.bak");
  EXPECT_EQ(HostFilesInUse().Compacted, compacted);  // answered without reading anything again

  for (const char* name : {"sub/meeting aaa.bak", "sub/meeting able.bak", "sub/meeting aaa.txt"})
    tree_.AddFile(name);
  EXPECT_EQ(Names("D:\\SUB\\*.BAK", FileMask),
            (std::vector<std::string>{"MEETIN~3.BAK", "MEETIN~4.BAK", "MEETIN~1.BAK", "MEETIN~2.BAK"}));
  EXPECT_EQ(HostName("D:\\SUB\\MEETIN~1.BAK"), "meeting agenda.bak");
  EXPECT_EQ(HostName("D:\\SUB\\MEETIN~2.BAK"), "meeting notes.bak");
  EXPECT_EQ(HostName("D:\\SUB\\MEETIN~3.BAK"), "meeting aaa.bak");
  std::vector<std::string> texts = Names("D:\\SUB\\*.TXT", FileMask);
  EXPECT_EQ(texts.size(), 3u);
  for (const std::string& text : texts) EXPECT_EQ(text.find(".BAK"), std::string::npos) << text;
  EXPECT_EQ(files_->Erase("D:\\SUB\\MEETIN~2.BAK"), DosOk);
  EXPECT_FALSE(tree_.Exists("sub/meeting notes.bak"));
  EXPECT_TRUE(tree_.Exists("sub/meeting agenda.bak"));
  EXPECT_TRUE(tree_.Exists("sub/meeting aaa.bak"));
}

// ---- erase ----

// The deletion pass after the walk erases every listed file through the
// compacted tables, and nothing else.
TEST_F(TableCompactionTest, EveryListedFileIsErasedAndNothingElse) {
  MakeTree();
  Start();
  std::vector<std::string> listed = Walk("*.BAK");
  ASSERT_EQ(listed.size(), 18u);
  ASSERT_GT(HostFilesInUse().Compacted, 0u);
  for (const std::string& line : listed) {
    std::string name = line.substr(0, line.find(" = "));
    EXPECT_EQ(files_->Erase(name.c_str()), DosOk) << name;
  }
  Start();
  EXPECT_TRUE(Walk("*.BAK").empty());
  EXPECT_EQ(Walk("*.TXT").size(), 90u);
}

// A name without wildcards is found through the index of short names: each
// entry, those a table read again took in among them (their places follow
// the host names, not the entry numbers), and nothing for a name that is not
// or no longer there.
TEST_F(TableCompactionTest, AnExactNameFindsItsEntryWhereverTheTableHoldsIt) {
  for (const char* name : {"sub/a.bak", "sub/c.bak", "sub/e.bak"}) tree_.AddFile(name);
  Start();
  ASSERT_EQ(Walk("*.BAK").size(), 3u);
  ASSERT_GT(HostFilesInUse().Compacted, 0u);
  for (const char* name : {"sub/b.bak", "sub/d.bak", "sub/f.bak"}) tree_.AddFile(name);
  tree_.Remove("sub/c.bak");
  for (const char* name : {"B.BAK", "A.BAK", "F.BAK", "D.BAK", "E.BAK", "b.bak"}) {
    std::string upper = name;
    for (char& c : upper) c = UpperCaseChar(c);
    EXPECT_EQ(Names(std::string("D:\\SUB\\") + name, FileMask), std::vector<std::string>{upper})
        << name;
  }
  EXPECT_TRUE(Names("D:\\SUB\\C.BAK", FileMask).empty());
  EXPECT_TRUE(Names("D:\\SUB\\G.BAK", FileMask).empty());
  EXPECT_EQ(Names("D:\\SUB\\*.BAK", FileMask).size(), 5u);
}

struct ReplacedCase {
  const char* name;
  bool searchedFirst;  // a search reads the compacted table again before the erase
};

void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }

class ReplacedFileTest : public TableCompactionTest, public ::testing::WithParamInterface<ReplacedCase> {};

// A listed file replaced by another of its name after the walk: the erase
// of the listed name finds it is not the file listed, whether the table is
// still compacted or read again (with new entries) since.
TEST_P(ReplacedFileTest, IsNotErased) {
  for (const char* name : {"sub/a.bak", "sub/b.bak", "sub/c.txt", "sub/deeper/d.bak"}) tree_.AddFile(name, "old");
  Start();
  ASSERT_EQ(Walk("*.BAK").size(), 3u);
  ASSERT_GT(HostFilesInUse().Compacted, 0u);
  tree_.AddFile("sub/a.new", "new");
  ASSERT_EQ(std::rename(tree_.Path("sub/a.new").c_str(), tree_.Path("sub/a.bak").c_str()), 0);
  tree_.AddFile("sub/0 first.bak", "new");
  if (GetParam().searchedFirst) {
    std::vector<std::string> names = Names("D:\\SUB\\*.BAK", FileMask);
    EXPECT_EQ(names.size(), 3u);  // the new file among them under a new name
    EXPECT_EQ(std::count(names.begin(), names.end(), "A.BAK"), 0);
  }
  EXPECT_EQ(files_->Erase("D:\\SUB\\A.BAK"), DosFileNotFound);
  EXPECT_EQ(tree_.Contents("sub/a.bak"), "new");
  EXPECT_EQ(files_->Erase("D:\\SUB\\B.BAK"), DosOk);
  EXPECT_TRUE(tree_.Exists("sub/0 first.bak"));
}

INSTANTIATE_TEST_SUITE_P(Moments, ReplacedFileTest,
                         ::testing::Values(ReplacedCase{"WhileCompacted", false},
                                           ReplacedCase{"ReadAgain", true}),
                         [](const ::testing::TestParamInfo<ReplacedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kolv
