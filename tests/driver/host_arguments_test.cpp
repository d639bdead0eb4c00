#include "driver/host_arguments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/files/host_files.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// A tree a Linux user's command lines name, the working directory its TOP.
class HostArgumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"top/src/a.bak", "top/src/b.bak", "top/Meeting Notes.bak",
                             "top/Makefile", "top/Makefile.in", "top/.bashrc", "top/.bashrc.old",
                             "top/My Docs/d.bak", "top/st*r.txt", "top/--force", "top/A.BAK"})
      tree.AddFile(file);
    tree.AddDirectory("top/x/n");
    tree.AddDirectory("top/x/s");
    tree.AddSymlink("top/lnk", "src");
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    before = cwd;
    ASSERT_EQ(chdir(tree.Path("top").c_str()), 0);
    files = &DefaultHostFiles();
    ASSERT_EQ(files->NameHostPath(tree.Path("top/").c_str(), top), HostNamed::Entry);
  }
  void TearDown() override { ASSERT_EQ(chdir(before.c_str()), 0); }

  // `@` in an expected tail stands for TOP's DOS form, `%` in an argument
  // for TOP's host path.
  CommandTailRead Read(const std::vector<std::string>& arguments) {
    std::vector<HostArgument> host;
    for (std::string argument : arguments) {
      if (argument.find('%') != std::string::npos)
        argument.replace(argument.find('%'), 1, tree.Path("top"));
      host.push_back(HostArgument{argument, argument, true});
    }
    return ReadCommandTail(ReadKolvWords(host), *files);
  }
  std::string Expand(std::string tail) const {
    for (std::size_t at = tail.find('@'); at != std::string::npos; at = tail.find('@', at))
      tail.replace(at, 1, top);
    return tail;
  }

  TempTree tree;
  std::string before;
  std::string top;
  FileServices* files = nullptr;
};

struct TailCase {
  std::vector<std::string> arguments;
  const char* tail;     // the DOS tail when read
  const char* refusal;  // or the refusal
};

void PrintTo(const TailCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << '[' << argument << ']';
}

class HostArgumentsTailTest : public HostArgumentsTest,
                              public ::testing::WithParamInterface<TailCase> {};

TEST_P(HostArgumentsTailTest, ReadsEachArgumentTheWayTheUserMeansIt) {
  const TailCase& c = GetParam();
  CommandTailRead read = Read(c.arguments);
  EXPECT_EQ(read.Complaint, "");
  if (c.refusal != nullptr) {
    EXPECT_EQ(read.Refusal, c.refusal) << read.Tail;
  } else {
    EXPECT_EQ(read.Refusal, "");
    EXPECT_EQ(read.Tail, Expand(c.tail));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, HostArgumentsTailTest,
    ::testing::Values(
        // Host entries, each exactly the one named.
        TailCase{{"src/a.bak"}, "@SRC\\A.BAK", nullptr},
        TailCase{{"%/src/a.bak"}, "@SRC\\A.BAK", nullptr},
        TailCase{{"src/a.bak", "src/b.bak"}, "@SRC\\A.BAK @SRC\\B.BAK", nullptr},
        TailCase{{"x/n/../../src/./a.bak"}, "@SRC\\A.BAK", nullptr},
        TailCase{{"lnk/a.bak"}, "@SRC\\A.BAK", nullptr},
        TailCase{{"lnk"}, "@LNK.", nullptr},
        TailCase{{"lnk/"}, "@SRC\\", nullptr},
        TailCase{{"src"}, "@SRC\\", nullptr},
        TailCase{{"Meeting Notes.bak"}, "@MEETIN~1.BAK", nullptr},
        TailCase{{"Makefile"}, "@MAKEFILE.", nullptr},
        TailCase{{".bashrc"}, "@BASHRC~1.", nullptr},
        TailCase{{"st*r.txt"}, "@ST_R~1.TXT", nullptr},
        TailCase{{"%/x/n", "%/x/s"}, "@X\\N\\ @X\\S\\", nullptr},
        TailCase{{"--force"}, "@--FORCE.", nullptr},
        // Patterns in a host directory.
        TailCase{{"src/*.bak"}, "@SRC\\*.BAK", nullptr},
        TailCase{{"My Docs/*.bak"}, "@MYDOCS~1\\*.BAK", nullptr},
        TailCase{{"lnk/?.BAK"}, "@SRC\\?.BAK", nullptr},
        // Paths that name nothing, and the root.
        TailCase{{"nodir/x.bak"}, nullptr, NoSuchFile},
        TailCase{{"src/Readme"}, nullptr, NoSuchFile},
        TailCase{{"src/* .bak"}, nullptr, NoSuchFile},
        TailCase{{"C:/TMP/*.BAK"}, nullptr, NoSuchFile},
        TailCase{{"src/a.bak/*"}, nullptr, NoSuchFile},
        TailCase{{"/"}, nullptr, NoSuchFile},
        TailCase{{"/.."}, nullptr, NoSuchFile},
        TailCase{{"/dev/null"}, nullptr, NoSuchFile},
        TailCase{{"Meeting Notes.txt"}, nullptr, NoSuchFile},
        TailCase{{"a\tb.bak"}, nullptr, NoSuchFile},
        TailCase{{"report2024.txt"}, nullptr, NoSuchFile},
        TailCase{{"A.HTML"}, nullptr, NoSuchFile},
        TailCase{{"A.B.C"}, nullptr, NoSuchFile},
        TailCase{{"*.BAK", "nodir/x.bak"}, nullptr, NoSuchFile},
        // Switch words, and switch-shaped words that name a host entry.
        TailCase{{"*.BAK", "/S"}, "*.BAK /S", nullptr},
        TailCase{{"/S/N", "/Now", "/nix"}, "/S/N /Now /nix", nullptr},
        TailCase{{"/?"}, "/?", nullptr},
        TailCase{{"/tmp"}, nullptr, SwitchOrPath},
        TailCase{{"/usr", "*.BAK"}, nullptr, SwitchOrPath},
        TailCase{{"/N/1"}, nullptr, NoSuchFile},
        TailCase{{"/S/"}, nullptr, NoSuchFile},
        TailCase{{"//S"}, nullptr, NoSuchFile},
        // Glued switches are none; a glued /H or /? still asks for the usage.
        TailCase{{"*.BAK/S"}, nullptr, NoSuchFile},
        TailCase{{"A.BAK/i"}, nullptr, NoSuchFile},
        TailCase{{"*.BAK/N"}, nullptr, NoSuchFile},
        TailCase{{"ABC.TXT/H"}, "/H", nullptr},
        TailCase{{"ABC.TXT/?"}, "/H", nullptr},
        TailCase{{"nodir/x.bak", "/H"}, "/H", nullptr},
        TailCase{{"/tmp", "/Help"}, "/Help", nullptr},
        // DOS text as the system reads it.
        TailCase{{"*.BAK"}, "*.BAK", nullptr},
        TailCase{{"src\\*.BAK"}, "src\\*.BAK", nullptr},
        TailCase{{"..\\OLD\\*.*", "C:\\TMP\\"}, "..\\OLD\\*.* C:\\TMP\\", nullptr},
        TailCase{{"REPORT"}, "REPORT", nullptr},
        TailCase{{"*.html"}, "*.html", nullptr},
        TailCase{{"/S,A.BAK"}, "/S,@A.BAK", nullptr},
        TailCase{{"/S,src/*.bak"}, "/S,@SRC\\*.BAK", nullptr},
        TailCase{{"/S,*.BAK/I"}, nullptr, NoSuchFile},
        TailCase{{"/tmp,*.BAK"}, nullptr, SwitchOrPath},
        // After --, no switch words and no Kolv words.
        TailCase{{"--", "/S"}, nullptr, NoSuchFile},
        TailCase{{"--", "ABC.TXT/H"}, nullptr, NoSuchFile},
        TailCase{{"--", "--force", "src/a.bak"}, "@--FORCE. @SRC\\A.BAK", nullptr},
        TailCase{{"--", "--help"}, "--help", nullptr},
        TailCase{{"*.BAK", "--", "/tmp"}, "*.BAK C:\\TMP\\", nullptr},
        // --trash is Kolv's before "--", wherever it stands; after it, a filespec.
        TailCase{{"--trash", "src/a.bak"}, "@SRC\\A.BAK", nullptr},
        TailCase{{"*.BAK", "/S", "--trash"}, "*.BAK /S", nullptr},
        TailCase{{"--", "--trash"}, "--trash", nullptr}));

TEST_F(HostArgumentsTest, AnUnknownOptionIsRefusedBeforeAnythingIsRead) {
  for (const char* word : {"--dry-run", "--force-all", "---", "--TRASH", "--trash=1"}) {
    CommandTailRead read = Read({"*.BAK", word, "/N"});
    EXPECT_EQ(read.Complaint, std::string("kolv: unknown option '") + word +
                                  "'; kolv --help lists Kolv's words\n");
    EXPECT_EQ(read.Tail, "");
  }
}

// Under --trash, a file specification in the trash is refused, naming the
// word it came from; without it, the trash is a directory as any other.
TEST_F(HostArgumentsTest, ASpecificationInsideTheTrashIsRefusedUnderTrash) {
  tree.AddFile("top/xdg/Trash/files/x.bak");
  tree.AddFile("top/xdg/Trash/info/x.bak.trashinfo");
  for (const char* dir : {"top/xdg/Trash", "top/xdg/Trash/files", "top/xdg/Trash/info"})
    ASSERT_EQ(chmod(tree.Path(dir).c_str(), 0700), 0);
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string oldData = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", tree.Path("top/xdg").c_str(), 1);
  const std::string inside = std::string(InsideATrash) + " (";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"xdg/Trash/info/*.trashinfo"}, inside + "xdg/Trash/info/*.trashinfo)"},
      {{"src/a.bak", "xdg/Trash/files/x.bak"}, inside + "xdg/Trash/files/x.bak)"},
      {{"xdg/Trash"}, inside + "xdg/Trash)"},
      {{"xdg\\Trash"}, inside + "xdg\\Trash)"},
      {{"/S", "src\\*.bak,xdg\\Trash\\*.*"}, inside + "src\\*.bak,xdg\\Trash\\*.*)"},
      {{"src/a.bak", "xdg/*.bak", "/S"}, ""},
      {{"xdg/Trash/files/x.bak", "/?"}, ""},
  };
  for (bool trash : {true, false}) {
    SetTrash(trash);
    files = &DefaultHostFiles();
    for (const auto& [arguments, refusal] : cases)
      EXPECT_EQ(Read(arguments).Refusal, trash ? refusal : "") << ::testing::PrintToString(arguments);
  }
  SetTrash(false);
  files = &DefaultHostFiles();
  if (old != nullptr)
    setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

struct KolvWordsCase {
  std::vector<std::string> arguments;
  KolvRequest request;
  int readAhead;
  std::vector<std::string> words;  // what is left for the tail
};

void PrintTo(const KolvWordsCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << '[' << argument << ']';
}

class KolvWordsTest : public ::testing::TestWithParam<KolvWordsCase> {};

TEST_P(KolvWordsTest, TheFirstOfHelpAndVersionDecides) {
  const KolvWordsCase& c = GetParam();
  std::vector<HostArgument> arguments;
  for (const std::string& argument : c.arguments)
    arguments.push_back(HostArgument{argument, argument, true});
  KolvWords words = ReadKolvWords(arguments);
  EXPECT_EQ(words.Request, c.request);
  EXPECT_EQ(words.ReadAhead, c.readAhead);
  std::vector<std::string> left;
  for (const HostArgument& word : words.Words) left.push_back(word.Host);
  EXPECT_EQ(left, c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KolvWordsTest,
    ::testing::Values(
        KolvWordsCase{{"*.BAK", "/N"}, KolvRequest::Run, -1, {"*.BAK", "/N"}},
        KolvWordsCase{{"--read-ahead=x", "--version"}, KolvRequest::Version, -1, {}},
        KolvWordsCase{{"--read-ahead=99", "--help", "*.BAK"}, KolvRequest::Help, -1, {"*.BAK"}},
        KolvWordsCase{{"--version", "--help"}, KolvRequest::Version, -1, {}},
        KolvWordsCase{{"--read-ahead=x", "*.BAK"}, KolvRequest::BadReadAhead, -1, {"*.BAK"}},
        KolvWordsCase{{"--read-ahead=3", "*.BAK", "--read-ahead=0"}, KolvRequest::Run, 0, {"*.BAK"}},
        KolvWordsCase{{"--read-ahead=16", "*.BAK"}, KolvRequest::Run, 16, {"*.BAK"}},
        KolvWordsCase{{"--read-ahead=12", "*.BAK"}, KolvRequest::Run, 12, {"*.BAK"}},
        KolvWordsCase{{"--read-ahead=17", "*.BAK"}, KolvRequest::BadReadAhead, -1, {"*.BAK"}},
        KolvWordsCase{{"--read-ahead=", "*.BAK"}, KolvRequest::BadReadAhead, -1, {"*.BAK"}},
        KolvWordsCase{{"--read-ahead=-1", "*.BAK"}, KolvRequest::BadReadAhead, -1, {"*.BAK"}},
        KolvWordsCase{{"--read-ahead=4294967300", "*.BAK"}, KolvRequest::BadReadAhead, -1, {"*.BAK"}},
        KolvWordsCase{{"--complete", "--help"}, KolvRequest::Complete, -1, {}},
        KolvWordsCase{{"--", "--help", "--version"}, KolvRequest::Run, -1, {"--help", "--version"}}));

}  // namespace
}  // namespace kolv
