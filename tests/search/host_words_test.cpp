// What each word a user types lists over real host directories: the host's
// entry reads the arguments, the search walks under short names, and a list
// holds only the files the word means, Linux words case-exact, tail names
// never standing in for names nobody typed.

#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "base/text.h"
#include "driver/host_arguments.h"
#include "platform/linux/files/host_files.h"
#include "search/file_list.h"
#include "search_flow.h"
#include "support/in_process.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

class HostWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    before = cwd;
  }
  void TearDown() override { ASSERT_EQ(chdir(before.c_str()), 0); }

  // The host paths (from the tree's root) the words list when typed in
  // `directory`, one blank between them, or the refusal of the line.
  std::string Listed(const std::string& directory, const std::vector<std::string>& arguments) {
    EXPECT_EQ(chdir(tree.Path(directory).c_str()), 0);
    std::vector<HostArgument> host;
    for (const std::string& argument : arguments) host.push_back(HostArgument{argument, argument, true});
    FileServices& files = DefaultHostFiles();
    const CommandTailRead read = ReadCommandTail(ReadKolvWords(host), files);
    if (!read.Refusal.empty()) return read.Refusal;
    StartTestPlatform(1 << 22, read.Tail.c_str(), &files);
    FileList list;
    RunSearchStep(list);
    std::string text;
    const std::string root = RealPath(tree.Root()) + "/";
    for (ListPlace at = FirstPlace(list); at.Dir != nullptr; NextPlace(at)) {
      if (at.File == nullptr) continue;
      std::string name = std::string(at.Dir->Path, TextLength(at.Dir->Path)) + at.File->Entry.Name;
      std::string path;
      EXPECT_TRUE(files.HostPath(name.c_str(), path)) << name;
      if (path.compare(0, root.size(), root) == 0) path = path.substr(root.size());
      text += (text.empty() ? "" : " ") + path;
    }
    return text;
  }

  TempTree tree;
  std::string before;
};

struct WordCase {
  const char* directory;
  std::vector<std::string> arguments;
  const char* listed;  // the host paths listed, or the refusal
};

void PrintTo(const WordCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << '[' << argument << ']';
}

class WordListTest : public HostWordsTest, public ::testing::WithParamInterface<WordCase> {
 protected:
  void SetUp() override {
    HostWordsTest::SetUp();
    for (const char* file :
         {"work/notes.txt", "work/notes.md", "work/report.txt.old", "work/x.tar", "work/y.tar.gz",
          "work/file.bakup", "work/Meeting Notes.bak", "work/page.htm", "work/page.html",
          "work/Makefile.in", "work/README.md", "work/x.C", "work/.bashrc", "work/a.bak",
          "work/src/S.BAK", "work/src/s.bak", "other/A.BAK", "dots/.a", "dots/.b.txt"})
      tree.AddFile(file);
  }
};

TEST_P(WordListTest, ListsWhatTheWordMeans) {
  const WordCase& c = GetParam();
  EXPECT_EQ(Listed(c.directory, c.arguments), c.listed);
}

constexpr char AllButTheDotfile[] =
    "work/Makefile.in work/Meeting Notes.bak work/README.md work/a.bak work/file.bakup "
    "work/notes.md work/notes.txt work/page.htm work/page.html work/report.txt.old work/x.C "
    "work/x.tar work/y.tar.gz";
constexpr char EightThreeNames[] =
    "work/Makefile.in work/README.md work/a.bak work/notes.md work/notes.txt work/page.htm "
    "work/x.C work/x.tar";

// Each Linux user's word beside its DOS text in upper case.
INSTANTIATE_TEST_SUITE_P(
    Words, WordListTest,
    ::testing::Values(
        // Patterns the system would cut name other files: refused.
        WordCase{"work", {"*.txt.old"}, "Command line : not a DOS pattern (*.txt.old)"},
        WordCase{"work", {"*.TXT.OLD"}, "Command line : not a DOS pattern (*.TXT.OLD)"},
        WordCase{"work", {"*.tar.gz"}, "Command line : not a DOS pattern (*.tar.gz)"},
        WordCase{"work", {"*.TAR.GZ"}, "Command line : not a DOS pattern (*.TAR.GZ)"},
        WordCase{"work", {"*_new.bak"}, "Command line : not a DOS pattern (*_new.bak)"},
        WordCase{"work", {"*_NEW.BAK"}, "Command line : not a DOS pattern (*_NEW.BAK)"},
        WordCase{"work", {"report*2024.txt"}, "Command line : not a DOS pattern (report*2024.txt)"},
        WordCase{"work", {"REPORT*2024.TXT"}, "Command line : not a DOS pattern (REPORT*2024.TXT)"},
        WordCase{"work", {"*.html"}, "Command line : not a DOS pattern (*.html)"},
        WordCase{"work", {"*.HTML"}, "Command line : not a DOS pattern (*.HTML)"},
        // A tail name stands for no name the pattern does not match.
        WordCase{"work", {"*.bak"}, "work/Meeting Notes.bak work/a.bak"},
        WordCase{"work", {"*.BAK"}, "work/Meeting Notes.bak work/a.bak"},
        WordCase{"work", {"*.htm"}, "work/page.htm"},
        WordCase{"work", {"*.HTM"}, "work/page.htm"},
        WordCase{"work", {"*.old"}, "work/report.txt.old"},
        WordCase{"work", {"*.GZ"}, "work/y.tar.gz"},
        WordCase{"work", {"????????.???"}, EightThreeNames},
        WordCase{"work", {"MEET*.BAK"}, "work/Meeting Notes.bak"},
        WordCase{"work", {"MEETING*.BAK"}, ""},
        WordCase{"work", {"Meet*.bak"}, "work/Meeting Notes.bak"},
        WordCase{"work", {"meet*.bak"}, ""},
        // No wildcard matches a dotfile; naming it does.
        WordCase{"dots", {"*"}, ""},
        WordCase{"work", {"*.*"}, AllButTheDotfile},
        WordCase{"work", {".bashrc"}, "work/.bashrc"},
        WordCase{"work", {"BASHRC~1"}, "work/.bashrc"},
        // A name that names nothing is not widened; DOS text is the system's.
        WordCase{"work", {"Makefile"}, "Command line : no such file (Makefile)"},
        WordCase{"work", {"MAKEFILE"}, "work/Makefile.in"},
        WordCase{"work", {"notes"}, "Command line : no such file (notes)"},
        WordCase{"work", {"NOTES"}, "work/notes.md work/notes.txt"},
        WordCase{"work", {"readme.md"}, "Command line : no such file (readme.md)"},
        WordCase{"work", {"README.MD"}, "work/README.md"},
        WordCase{"work", {"notes.txt,final.txt"}, "Command line : no such file (notes.txt,final.txt)"},
        WordCase{"work", {"NOTES.TXT,FINAL.TXT"}, "work/notes.txt"},
        WordCase{"work", {"abc:b.txt"}, "Command line : no such file (abc:b.txt)"},
        WordCase{"work", {"report202.txt"}, "Command line : no such file (report202.txt)"},
        WordCase{"work", {"REPORT202.TXT"}, "Command line : no such file (REPORT202.TXT)"},
        // A Linux word is case-exact, 8.3 names included; '?' is one character.
        WordCase{"work", {"*.c"}, ""},
        WordCase{"work", {"*.C"}, "work/x.C"},
        WordCase{"work", {"a?.bak"}, ""},
        WordCase{"work", {"A?.BAK"}, "work/a.bak"},
        // Beside the same pattern in DOS text, the system's reading, the
        // wider, holds for both: the DOS word named the file.
        WordCase{"work", {"*.c", "*.C"}, "work/x.C work/x.C"},
        WordCase{"other", {"a?.bak"}, ""},
        WordCase{"other", {"A?.BAK"}, "other/A.BAK"},
        WordCase{"other", {"*.bak"}, ""},
        WordCase{"other", {"*.BAK"}, "other/A.BAK"},
        WordCase{"work", {"../other/*.bak"}, ""},
        WordCase{"work", {"..\\OTHER\\*.BAK"}, "other/A.BAK"},
        WordCase{"work", {"src/*.bak"}, "work/src/s.bak"},
        WordCase{"work", {"src/*.BAK"}, "work/src/S.BAK work/src/s.bak"},
        // The last part of a host path is no DOS path.
        WordCase{"work", {"src/..\\*.bak"}, "Command line : no such file (src/..\\*.bak)"},
        WordCase{"work", {"src/C:*.bak"}, "Command line : no such file (src/C:*.bak)"},
        // A tail name typed as the list shows it names that entry.
        WordCase{"work", {"MEETIN~1.BAK"}, "work/Meeting Notes.bak"},
        WordCase{"work", {"meetin~1.bak"}, "Command line : no such file (meetin~1.bak)"},
        WordCase{"work", {"FILE~1.BAK"}, "work/file.bakup"},
        WordCase{"work", {"SRC\\S~1.BAK"}, "work/src/s.bak"},
        WordCase{"work", {"Meeting Notes.bak"}, "work/Meeting Notes.bak"},
        // A directory beside other files names none of its files.
        WordCase{"work", {"src", "a.bak"}, "Command line : a directory (src); write src/ for its files"},
        WordCase{"work", {"src/", "a.bak"}, "work/src/S.BAK work/src/s.bak work/a.bak"},
        WordCase{"work", {"src"}, "work/src/S.BAK work/src/s.bak"},
        WordCase{"work/src", {"."}, "work/src/S.BAK work/src/s.bak"}));

// Tail names are their directory's own: MEETIN~1.BAK in SUB is another file.
class TailNameBelowTest : public HostWordsTest,
                          public ::testing::WithParamInterface<WordCase> {
 protected:
  void SetUp() override {
    HostWordsTest::SetUp();
    for (const char* file : {"work/meeting notes.bak", "work/sub/meeting aaa.bak", "work/sub/B.BAK"})
      tree.AddFile(file);
  }
};

TEST_P(TailNameBelowTest, ListsTheEntryNamedAndNoAliasBelowIt) {
  const WordCase& c = GetParam();
  EXPECT_EQ(Listed(c.directory, c.arguments), c.listed);
}

INSTANTIATE_TEST_SUITE_P(
    Words, TailNameBelowTest,
    ::testing::Values(
        WordCase{"work", {"meeting notes.bak", "/S"}, "work/meeting notes.bak"},
        WordCase{"work", {"MEETIN~1.BAK", "/S"}, "work/meeting notes.bak"},
        WordCase{"work", {"SUB\\MEETIN~1.BAK", "/S"}, "work/sub/meeting aaa.bak"},
        WordCase{"work", {"B.BAK", "/S"}, "work/sub/B.BAK"},
        WordCase{"work", {"*.BAK", "/S"},
                 "work/meeting notes.bak work/sub/B.BAK work/sub/meeting aaa.bak"},
        WordCase{"work", {"meet*.bak", "/S"}, "work/meeting notes.bak work/sub/meeting aaa.bak"},
        WordCase{"work", {"meeting*.bak", "/S"}, ""},
        WordCase{"work", {"*notes.bak", "/S"}, "Command line : not a DOS pattern (*notes.bak)"}));

}  // namespace
}  // namespace kolv
