/*
 * Checks how the words of a Linux command line become a DOS command tail. Arguments go through
 * ReadKolvWords, which takes out Kolv's own words, and the rest through ReadCommandTail, which
 * looks names up in a FileServices and gives back a Tail, a Refusal or a Complaint. Most cases run
 * from tables against a temporary tree whose top directory is the working directory, so relative
 * words are found there. The working directory, XDG_DATA_HOME and the trash setting belong to the
 * whole process, so tests that change them restore them or do so in a forked child.
 */
#include "driver/host_arguments.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/files/host_files.h"
#include "support/file_service_doubles.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// A tree a Linux user's command lines name, the working directory its TOP.
class HostArgumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names cover what 8.3 cannot hold as it stands: spaces, a leading dot, a literal '*'.
    // A.BAK exists only in capitals, so the word a.bak names nothing here. --force and -rf exist
    // so that words shaped like options can also be names of files.
    for (const char* file : {"top/src/a.bak", "top/src/b.bak", "top/Meeting Notes.bak",
                             "top/Makefile", "top/Makefile.in", "top/.bashrc", "top/.bashrc.old",
                             "top/My Docs/d.bak", "top/st*r.txt", "top/--force", "top/A.BAK",
                             "top/-rf"})
      tree.AddFile(file);
    // Directories called n and s make host paths with parts that look like /N and /S, so a path
    // such as %/x/n/ shows that these parts are not taken for switches.
    tree.AddDirectory("top/x/n");
    tree.AddDirectory("top/x/s");
    // The link's target is relative to the link's own directory, so top/lnk leads to top/src.
    tree.AddSymlink("top/lnk", "src");
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Kept before the chdir below, as TearDown has to go back to it.
    before = cwd;
    ASSERT_EQ(chdir(tree.Path("top").c_str()), 0);
    files = &DefaultHostFiles();
    // The path given ends in '/', and the form that comes back ends in a backslash. That is why
    // expected tails write @SRC\A.BAK with nothing between the '@' and the name, and why '@' alone
    // is the expected tail for ".".
    ASSERT_EQ(files->NameHostPath(tree.Path("top/").c_str(), top), HostNamed::Entry);
  }
  // The fixture's members are destroyed after TearDown, so the process has left the tree by the
  // time the TempTree goes, and the next test starts from the directory this one found.
  void TearDown() override { ASSERT_EQ(chdir(before.c_str()), 0); }

  // `@` in an expected tail stands for TOP's DOS form, `%` in an argument
  // for TOP's host path.
  CommandTailRead Read(const std::vector<std::string>& arguments) {
    std::vector<HostArgument> host;
    for (std::string argument : arguments) {
      // Only the first '%' is replaced, which is enough for the tables: %/src/a.bak becomes the
      // absolute path of top followed by /src/a.bak. The loop takes each argument by value because
      // it is edited here.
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
  // Not owned. It is what DefaultHostFiles returned when last asked, and the trash test asks again
  // after each SetTrash.
  FileServices* files = nullptr;
};

// Each row sets one of tail and refusal and leaves the other null. The test branches on refusal,
// so a row with a null refusal must have a tail, because Expand builds a std::string from it.
struct TailCase {
  std::vector<std::string> arguments;
  const char* tail;     // the DOS tail when read
  const char* refusal;  // or the refusal, naming its word
};

// GoogleTest finds this by argument-dependent lookup and shows the result as the parameter's
// value. The brackets keep words apart when they hold spaces: [A.BAK][My Docs] is two words, not
// three.
void PrintTo(const TailCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << '[' << argument << ']';
}

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in. The tree and the working directory still come from HostArgumentsTest.
class HostArgumentsTailTest : public HostArgumentsTest,
                              public ::testing::WithParamInterface<TailCase> {};

TEST_P(HostArgumentsTailTest, ReadsEachArgumentTheWayTheUserMeansIt) {
  const TailCase& c = GetParam();
  CommandTailRead read = Read(c.arguments);
  // No row holds an unknown option, so the complaint must be empty for refused lines as well as
  // for read ones.
  EXPECT_EQ(read.Complaint, "");
  // For a refused line the tail is not compared. It is only printed when the refusal differs, to
  // show what the words were read as instead.
  if (c.refusal != nullptr) {
    EXPECT_EQ(read.Refusal, c.refusal) << read.Tail;
  } else {
    EXPECT_EQ(read.Refusal, "") << read.Refusal;
    EXPECT_EQ(read.Tail, Expand(c.tail));
  }
}

// A host entry is expected under its full DOS name. Meeting Notes.bak loses its space and is cut
// to six letters and ~1, giving MEETIN~1.BAK, and the '*' in st*r.txt turns into '_', giving
// ST_R~1.TXT. A name with no extension ends in a dot, as MAKEFILE. does, and a directory ends in a
// backslash. So lnk is the link itself, LNK., while lnk/ is the directory it leads to, SRC\. A
// refusal quotes the first word at fault, as x/n is quoted when x/s follows it.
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
        TailCase{{"%/x/n/", "%/x/s/"}, "@X\\N\\ @X\\S\\", nullptr},
        TailCase{{"x/n", "x/s"}, nullptr, "Command line : a directory (x/n); write x/n/ for its files"},
        TailCase{{"--force"}, "@--FORCE.", nullptr},
        // Patterns in a host directory.
        TailCase{{"src/*.bak"}, "@SRC\\*.BAK", nullptr},
        TailCase{{"My Docs/*.bak"}, "@MYDOCS~1\\*.BAK", nullptr},
        TailCase{{"lnk/?.BAK"}, "@SRC\\?.BAK", nullptr},
        // Paths that name nothing, and the root.
        TailCase{{"nodir/x.bak"}, nullptr, "Command line : no such file (nodir/x.bak)"},
        TailCase{{"src/Readme"}, nullptr, "Command line : no such file (src/Readme)"},
        TailCase{{"src/* .bak"}, nullptr, "Command line : no such file (src/* .bak)"},
        TailCase{{"C:/TMP/*.BAK"}, nullptr, "Command line : no such file (C:/TMP/*.BAK)"},
        TailCase{{"src/a.bak/*"}, nullptr, "Command line : no such file (src/a.bak/*)"},
        TailCase{{"/"}, nullptr, "Command line : no such file (/)"},
        TailCase{{"/.."}, nullptr, "Command line : no such file (/..)"},
        TailCase{{"/dev/null"}, nullptr, "Command line : no such file (/dev/null)"},
        TailCase{{"Meeting Notes.txt"}, nullptr, "Command line : no such file (Meeting Notes.txt)"},
        TailCase{{"a\tb.bak"}, nullptr, "Command line : no such file ('a'$'\\t''b.bak')"},
        TailCase{{"REPORT2024.TXT"}, nullptr, "Command line : no such file (REPORT2024.TXT)"},
        TailCase{{"A.HTML"}, nullptr, "Command line : no such file (A.HTML)"},
        TailCase{{"A.B.C"}, nullptr, "Command line : no such file (A.B.C)"},
        TailCase{{"*.BAK", "nodir/x.bak"}, nullptr, "Command line : no such file (nodir/x.bak)"},
        // Switch words, and switch-shaped words that name a host entry.
        TailCase{{"*.BAK", "/S"}, "*.BAK /S", nullptr},
        TailCase{{"/S/N", "/Now", "/nix"}, "/S/N /Now /nix", nullptr},
        TailCase{{"/?"}, "/?", nullptr},
        TailCase{{"/tmp"}, nullptr, "Command line : switch or path? (/tmp)"},
        TailCase{{"/usr", "*.BAK"}, nullptr, "Command line : switch or path? (/usr)"},
        TailCase{{"/N/1"}, nullptr, "Command line : no such file (/N/1)"},
        TailCase{{"/S/"}, nullptr, "Command line : no such file (/S/)"},
        TailCase{{"//S"}, nullptr, "Command line : no such file (//S)"},
        // Glued switches are none; a glued /H or /? still asks for the usage.
        TailCase{{"*.BAK/S"}, nullptr, "Command line : no such file (*.BAK/S)"},
        TailCase{{"A.BAK/i"}, nullptr, "Command line : no such file (A.BAK/i)"},
        TailCase{{"*.BAK/N"}, nullptr, "Command line : no such file (*.BAK/N)"},
        TailCase{{"ABC.TXT/H"}, "/H", nullptr},
        TailCase{{"ABC.TXT/?"}, "/H", nullptr},
        TailCase{{"nodir/x.bak", "/H"}, "/H", nullptr},
        TailCase{{"/tmp", "/Help"}, "/Help", nullptr},
        // DOS text as the system reads it.
        TailCase{{"*.BAK"}, "*.BAK", nullptr},
        TailCase{{"src\\*.BAK"}, "src\\*.BAK", nullptr},
        TailCase{{"..\\OLD\\*.*", "C:\\TMP\\"}, "..\\OLD\\*.* C:\\TMP\\", nullptr},
        TailCase{{"REPORT"}, "REPORT", nullptr},
        TailCase{{"*.html"}, nullptr, "Command line : not a DOS pattern (*.html)"},
        TailCase{{"/S,A.BAK"}, "/S,@A.BAK", nullptr},
        TailCase{{"/S,src/*.bak"}, "/S,@SRC\\*.BAK", nullptr},
        TailCase{{"/S,*.BAK/I"}, nullptr, "Command line : no such file (/S,*.BAK/I)"},
        TailCase{{"/tmp,*.BAK"}, nullptr, "Command line : switch or path? (/tmp,*.BAK)"},
        // A 9-character name part, or a 4-character extension, cut to 8.3
        // would name another file.
        TailCase{{"REPORT20.TXT"}, "REPORT20.TXT", nullptr},
        TailCase{{"REPORT202.TXT"}, nullptr, "Command line : no such file (REPORT202.TXT)"},
        TailCase{{"SRC\\REPORT202.TXT"}, nullptr, "Command line : no such file (SRC\\REPORT202.TXT)"},
        // A '\\' or a drive in the last part of a host path is DOS text no
        // directory of the host path holds.
        TailCase{{"src/..\\*.bak"}, nullptr, "Command line : no such file (src/..\\*.bak)"},
        TailCase{{"src/C:*.bak"}, nullptr, "Command line : no such file (src/C:*.bak)"},
        TailCase{{"/*.bak"}, "C:\\*.BAK", nullptr},
        // A Linux user's words: one name each, case-exact, never split nor
        // read for a drive; without a wildcard a name that names nothing.
        TailCase{{"*.bak"}, "*.bak", nullptr},
        TailCase{{"a?.bak", "*.c"}, "a?.bak *.c", nullptr},
        TailCase{{"makefile"}, nullptr, "Command line : no such file (makefile)"},
        TailCase{{"a.bak"}, nullptr, "Command line : no such file (a.bak)"},
        TailCase{{"notes.txt,final.txt"}, nullptr, "Command line : no such file (notes.txt,final.txt)"},
        TailCase{{"NOTES.TXT,FINAL.TXT"}, "NOTES.TXT,FINAL.TXT", nullptr},
        TailCase{{"abc:b.txt"}, nullptr, "Command line : no such file (abc:b.txt)"},
        TailCase{{"a,*.bak"}, nullptr, "Command line : not a DOS pattern (a,*.bak)"},
        TailCase{{"c:\\tmp\\*.bak"}, "c:\\tmp\\*.bak", nullptr},
        TailCase{{"MEETIN~1.BAK"}, "MEETIN~1.BAK", nullptr},
        // Patterns the system would cut to another pattern.
        TailCase{{"*.txt.old"}, nullptr, "Command line : not a DOS pattern (*.txt.old)"},
        TailCase{{"*.TXT.OLD"}, nullptr, "Command line : not a DOS pattern (*.TXT.OLD)"},
        TailCase{{"*_new.bak"}, nullptr, "Command line : not a DOS pattern (*_new.bak)"},
        TailCase{{"*_NEW.BAK"}, nullptr, "Command line : not a DOS pattern (*_NEW.BAK)"},
        TailCase{{"report*2024.txt"}, nullptr, "Command line : not a DOS pattern (report*2024.txt)"},
        TailCase{{"LONGNAME*.BAK"}, nullptr, "Command line : not a DOS pattern (LONGNAME*.BAK)"},
        TailCase{{"A*.B*K"}, nullptr, "Command line : not a DOS pattern (A*.B*K)"},
        TailCase{{"src/*.html"}, nullptr, "Command line : not a DOS pattern (src/*.html)"},
        TailCase{{"/S,*.TXT.OLD"}, nullptr, "Command line : not a DOS pattern (/S,*.TXT.OLD)"},
        // A directory beside other files is refused; alone, or written as
        // one, it means its files.
        TailCase{{"src", "A.BAK"}, nullptr, "Command line : a directory (src); write src/ for its files"},
        TailCase{{"A.BAK", "My Docs"}, nullptr,
                 "Command line : a directory (My Docs); write My Docs/ for its files"},
        TailCase{{"src/", "A.BAK"}, "@SRC\\ @A.BAK", nullptr},
        TailCase{{".", "src/."}, "@ @SRC\\", nullptr},
        TailCase{{"src", "/S"}, "@SRC\\ /S", nullptr},
        // A file named like a short option is that file, however it is named.
        TailCase{{"-rf"}, "@-RF.", nullptr},
        TailCase{{"./-rf"}, "@-RF.", nullptr},
        TailCase{{"--", "-rf"}, "@-RF.", nullptr},
        // After --, no switch words and no Kolv words.
        TailCase{{"--", "/S"}, nullptr, "Command line : no such file (/S)"},
        TailCase{{"--", "ABC.TXT/H"}, nullptr, "Command line : no such file (ABC.TXT/H)"},
        TailCase{{"--", "--force", "src/a.bak"}, "@--FORCE. @SRC\\A.BAK", nullptr},
        TailCase{{"--", "--help"}, nullptr, "Command line : no such file (--help)"},
        TailCase{{"--", "--HELP"}, "--HELP", nullptr},
        TailCase{{"*.BAK", "--", "/tmp/"}, "*.BAK C:\\TMP\\", nullptr},
        // --trash is Kolv's before "--", wherever it stands; after it, a filespec.
        TailCase{{"--trash", "src/a.bak"}, "@SRC\\A.BAK", nullptr},
        TailCase{{"*.BAK", "/S", "--trash"}, "*.BAK /S", nullptr},
        TailCase{{"--", "--trash"}, nullptr, "Command line : no such file (--trash)"}));

// One command line naming files of the same name in several directories,
// by directory texts that repeat, differ for one directory, or go through a
// link and "..": each word names its own directory's file.
TEST_F(HostArgumentsTest, EachDirectoryTextNamesItsOwnDirectoryAllTheLineLong) {
  // All the files are called a.bak, so only the directory part of a form tells them apart, and a
  // form taken from the wrong directory shows up in the tail.
  for (const char* file : {"top/x/a.bak", "top/x/n/a.bak", "top/x/s/a.bak", "top/x/s/n/a.bak"})
    tree.AddFile(file);
  // From x/n the target ../s is x/s. In x/n/l2/../a.bak the ".." is therefore taken from x/s and
  // the word means x/a.bak; striking out "l2/.." as text would give x/n/a.bak.
  tree.AddSymlink("top/x/n/l2", "../s");
  // All the words go into one call, so anything kept from an earlier word is put to use by a later
  // one. src/a.bak stands first and last, and x/n/a.bak returns after words that pass through x/n
  // to other directories.
  const std::vector<std::pair<std::string, std::string>> words = {
      {"src/a.bak", "@SRC\\A.BAK"},           {"x/n/a.bak", "@X\\N\\A.BAK"},
      {"x/s/a.bak", "@X\\S\\A.BAK"},          {"lnk/a.bak", "@SRC\\A.BAK"},
      {"x/n/../s/a.bak", "@X\\S\\A.BAK"},     {"x/n/l2/../a.bak", "@X\\A.BAK"},
      {"x/s/../n/a.bak", "@X\\N\\A.BAK"},     {"x/n/l2/a.bak", "@X\\S\\A.BAK"},
      {"x/a.bak", "@X\\A.BAK"},               {"Makefile", "@MAKEFILE."},
      {"%/x/n/a.bak", "@X\\N\\A.BAK"},        {"x/n/../../src/a.bak", "@SRC\\A.BAK"},
      {"x/s/n/a.bak", "@X\\S\\N\\A.BAK"},       {"x/n/../a.bak", "@X\\A.BAK"},
      {"x/s/n/../a.bak", "@X\\S\\A.BAK"},     {"x/n/a.bak", "@X\\N\\A.BAK"},
      {"src/a.bak", "@SRC\\A.BAK"}};
  std::vector<std::string> arguments;
  std::string tail;
  for (const auto& [word, form] : words) {
    arguments.push_back(word);
    // The parentheses are needed because + binds tighter than ?:. Without them the first word
    // would add an empty string and lose its form.
    tail += (tail.empty() ? "" : " ") + form;
  }
  CommandTailRead read = Read(arguments);
  EXPECT_EQ(read.Refusal, "");
  EXPECT_EQ(read.Tail, Expand(tail));
}

// The words miss a known one by a cut, an added value, capitals or a single dash, and none of them
// names an entry of the tree. That matters, because --force and -rf do name entries and are read
// as files in the table above. One such word between two good ones leaves the whole tail empty.
TEST_F(HostArgumentsTest, AnUnknownOptionIsRefusedBeforeAnythingIsRead) {
  for (const char* word :
       {"--dry", "--dry-run=1", "--force-all", "---", "--TRASH", "--trash=1", "-i", "-V", "-1", "-xz"}) {
    CommandTailRead read = Read({"*.BAK", word, "/N"});
    EXPECT_EQ(read.Complaint, std::string("kolv: unknown option '") + word +
                                  "'; kolv --help lists Kolv's words\n");
    EXPECT_EQ(read.Tail, "");
  }
}

// Behind "--" the same -i that draws a complaint above is looked up as a file. The tree has none,
// so the result is a refusal with an empty complaint.
TEST_F(HostArgumentsTest, AShortOptionAfterTheEndOfOptionsIsAName) {
  CommandTailRead read = Read({"--", "-i"});
  EXPECT_EQ(read.Complaint, "");
  EXPECT_EQ(read.Refusal, "Command line : no such file (-i)");
}

// Words naming what a user's permissions keep from being looked at, as that
// user (root looks at everything): refused as denied, never as missing; a
// directory named alone is its DOS name, and a name that is nowhere is none.
TEST(UnreadableArguments, AreRefusedAsDeniedNeverAsMissing) {
  // Serves as both user and group id when the test starts as root.
  constexpr uid_t Nobody = 65534;
  TempTree tree;
  for (const char* file : {"UNREAD/b.bak", "noexec/c.bak", "xonly/d.bak"}) tree.AddFile(file);
  // Run by root, the test makes files that root owns, and the child that gives up root could be
  // held off by ownership alone. Handing everything over, the tree's root ("") included, makes the
  // owner bits set below the ones that count. For any other user the files are already the user's
  // own.
  if (geteuid() == 0) {
    for (const char* mine : {"", "UNREAD", "UNREAD/b.bak", "noexec", "noexec/c.bak", "xonly", "xonly/d.bak"})
      ASSERT_EQ(lchown(tree.Path(mine).c_str(), Nobody, Nobody), 0) << mine;
  }
  // The tree's root stays open to listing and lookup, so the child can enter it and a name such as
  // nothere.bak can be found to be missing.
  ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
  // Three ways of being closed. Mode 0 allows neither listing nor lookup, 0644 lets names be
  // listed but nothing behind them be reached, and 0111 lets a known name be reached but not the
  // directory be listed. These come after the files are made and handed over.
  ASSERT_EQ(chmod(tree.Path("UNREAD").c_str(), 0), 0);
  ASSERT_EQ(chmod(tree.Path("noexec").c_str(), 0644), 0);
  ASSERT_EQ(chmod(tree.Path("xonly").c_str(), 0111), 0);
  const std::string denied = std::string(AccessDenied) + " (";
  const std::string missing = std::string(NoSuchFile) + " (";
  // An empty refusal means the line is accepted. The DOS text UNREAD\*.BAK is accepted although
  // UNREAD/ is denied, and /? asks for the usage, which wins over a denied word. A word joined by
  // a comma is quoted whole, not just its denied part.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"UNREAD/"}, denied + "UNREAD/)"},
      {{"noexec/*.bak"}, denied + "noexec/*.bak)"},
      {{"xonly/d.bak"}, denied + "xonly/d.bak)"},
      {{"xonly/*.bak"}, denied + "xonly/*.bak)"},
      {{"UNREAD/b.bak", "/S"}, denied + "UNREAD/b.bak)"},
      {{"*.BAK", "noexec/c.bak"}, denied + "noexec/c.bak)"},
      {{"A.BAK,xonly/d.bak"}, denied + "A.BAK,xonly/d.bak)"},
      {{"UNREAD"}, ""},
      {{"UNREAD\\*.BAK"}, ""},
      {{"nothere.bak"}, missing + "nothere.bak)"},
      {{"nodir/x.bak"}, missing + "nodir/x.bak)"},
      {{"UNREAD/", "/?"}, ""},
  };
  // One line for each case, an empty one where nothing is refused, so the child's output matches
  // case by case through its order alone.
  std::string expected;
  for (const auto& c : cases) expected += c.second + "\n";
  int pipe_[2];
  ASSERT_EQ(pipe(pipe_), 0);
  // A child does the reading because giving up root cannot be undone and would hold for the tests
  // that follow. Its checks would not reach this process either, so it sends the refusals through
  // the pipe and the parent compares them.
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_[0]);
    // The order matters: setgroups and setgid need the privilege that setuid gives away, so the
    // user id goes last. Exit code 100 tells the parent that root could not be left, which skips
    // the test instead of failing it.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
      _exit(100);
    if (chdir(tree.Root().c_str()) != 0) _exit(1);
    std::string lines;
    for (const auto& c : cases) {
      std::vector<HostArgument> host;
      for (const std::string& word : c.first) host.push_back(HostArgument{word, word, true});
      lines += ReadCommandTail(ReadKolvWords(host), DefaultHostFiles()).Refusal + "\n";
    }
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // parent, so no test output appears twice. A short write counts as failure.
    _exit(write(pipe_[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size()) ? 0 : 1);
  }
  // The parent's copy of the write end has to go first, since read reports the end only when no
  // writer is left. With it open the loop below would wait for ever.
  close(pipe_[1]);
  std::string out;
  char buffer[4096];
  // The pipe is read to its end before waitpid, so a child blocked on a full pipe is not left
  // waiting for a parent that waits for it.
  for (ssize_t got; (got = read(pipe_[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(got));
  close(pipe_[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only for a child that exited, so one ended by a signal fails here
  // with its raw status.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot leave root here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out, expected);
}

// Records how the host's entry asks the search to read each pattern.
class PatternsTold : public ForwardingFiles {
 public:
  explicit PatternsTold(FileServices& inner) : ForwardingFiles(inner) {}
  // Notes the call and does not hand it on to the wrapped service. The text is copied into told,
  // so the pointer need not outlive the call.
  void ReadPattern(const char* pattern, bool caseExact) override {
    told += std::string(pattern) + (caseExact ? " exact;" : " any case;");
  }
  std::string told;
};

TEST_F(HostArgumentsTest, ALinuxWordsPatternIsReadCaseExactlyWhereverItStands) {
  PatternsTold recording(*files);
  std::vector<HostArgument> host;
  for (const char* argument : {"/*.bak", "src/*.c", "src/*.BAK", "*.C", "a?.bak", "C:\\TMP\\*.bak"})
    host.push_back(HostArgument{argument, argument, true});
  CommandTailRead read = ReadCommandTail(ReadKolvWords(host), recording);
  EXPECT_EQ(read.Refusal, "");
  EXPECT_EQ(recording.told, "*.bak exact;*.c exact;*.BAK any case;*.C any case;a?.bak exact;*.bak any case;");
}

// An apostrophe or valid UTF-8 leaves the name unquoted. Otherwise the plain runs go in '...' and
// the byte in $'...' as three octal digits, a form bash reads back as the same name: 0x1B is 27,
// octal 033, and 0xFF, which UTF-8 does not use, is 255, octal 377.
TEST(RefusalWords, NameTheWordAsTypedAndQuoteOnlyWhatATerminalCouldTakeForAControl) {
  EXPECT_EQ(RefusalOf(NoSuchFile, "report2099.txt"), "Command line : no such file (report2099.txt)");
  EXPECT_EQ(RefusalOf(NoSuchFile, "it's mine.txt"), "Command line : no such file (it's mine.txt)");
  EXPECT_EQ(RefusalOf(NoSuchFile, "caf\xC3\xA9.txt"), "Command line : no such file (caf\xC3\xA9.txt)");
  EXPECT_EQ(RefusalOf(NoSuchFile, "a\x1B[2Jb"), "Command line : no such file ('a'$'\\033''[2Jb')");
  EXPECT_EQ(RefusalOf(NoSuchFile, "na\xFFve"), "Command line : no such file ('na'$'\\377''ve')");
}

// Under --trash, a filespec in the trash is refused, naming the
// word it came from; without it, the trash is a directory as any other.
TEST_F(HostArgumentsTest, AFilespecInsideTheTrashIsRefusedUnderTrash) {
  // With XDG_DATA_HOME at top/xdg, the user's trash is top/xdg/Trash, with the files under files
  // and their records under info. It lies inside the working directory, so relative words can name
  // it.
  tree.AddFile("top/xdg/Trash/files/x.bak");
  tree.AddFile("top/xdg/Trash/info/x.bak.trashinfo");
  // chmod sets the modes outright, so the umask the tests run under does not decide them.
  for (const char* dir : {"top/xdg/Trash", "top/xdg/Trash/files", "top/xdg/Trash/info"})
    ASSERT_EQ(chmod(tree.Path(dir).c_str(), 0700), 0);
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer getenv gave. After this, old only tells a
  // variable that was unset from one that was set but empty.
  const std::string oldData = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", tree.Path("top/xdg").c_str(), 1);
  const std::string inside = std::string(InsideATrash) + " (";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"xdg/Trash/info/*.*"}, inside + "xdg/Trash/info/*.*)"},
      {{"src/a.bak", "xdg/Trash/files/x.bak"}, inside + "xdg/Trash/files/x.bak)"},
      {{"xdg/Trash"}, inside + "xdg/Trash)"},
      {{"xdg\\Trash"}, inside + "xdg\\Trash)"},
      {{"/S", "src\\*.bak,xdg\\Trash\\*.*"}, inside + "src\\*.bak,xdg\\Trash\\*.*)"},
      {{"src/a.bak", "xdg/*.bak", "/S"}, ""},
      {{"xdg/Trash/files/x.bak", "/?"}, ""},
  };
  // The same lines run under both settings, and without --trash none may be refused. The services
  // are fetched again after each SetTrash, before Read uses them.
  for (bool trash : {true, false}) {
    SetTrash(trash);
    files = &DefaultHostFiles();
    // EXPECT and not ASSERT, so a failing case does not return before the setting and the variable
    // are put back below.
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

// readAhead is -1 when no valid number was given. A typed --read-ahead=-1 is itself refused, so it
// cannot be confused with that.
struct KolvWordsCase {
  std::vector<std::string> arguments;
  KolvRequest request;
  int readAhead;
  std::vector<std::string> words;  // what is left for the tail
};

void PrintTo(const KolvWordsCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << '[' << argument << ']';
}

// Needs no tree, because ReadKolvWords is given the words alone and no FileServices.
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
  // Only the Host text is compared, which is enough to show which words are left and in what
  // order.
  for (const HostArgument& word : words.Words) left.push_back(word.Host);
  EXPECT_EQ(left, c.words);
}

// Help and version win over a bad number, and of several numbers the last counts: 3 and then 0
// gives 0. The range ends at 16, so 17 is bad. 4294967300 is 2^32 + 4 and would pass as 4 if cut
// to 32 bits. The "--" itself is not left among the words, but what follows it is, even -h.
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
        KolvWordsCase{{"*.BAK", "-h", "--version"}, KolvRequest::Help, -1, {"*.BAK"}},
        KolvWordsCase{{"--version", "-h"}, KolvRequest::Version, -1, {}},
        KolvWordsCase{{"--", "-h"}, KolvRequest::Run, -1, {"-h"}},
        KolvWordsCase{{"--", "--help", "--version"}, KolvRequest::Run, -1, {"--help", "--version"}}));

}  // namespace
}  // namespace kolv
