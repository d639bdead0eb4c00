#include "driver/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/kolv_words.h"
#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// Pieces are appended as they come, so the checks do not depend on how the output is divided into
// writes.
struct KeptOutput final : StandardOutput {
  void Write(const char* text, std::size_t length) override { kept.append(text, length); }
  std::string kept;
};

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct CompletionCase {
  const char* label;
  std::string word;
  std::vector<std::string> lines;
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.label; }

// Drive C: on a temp tree, its current directory WORK.
class CompletionTest : public ::testing::TestWithParam<CompletionCase> {
 protected:
  void SetUp() override {
    tree.AddFile("work/.profile");
    tree.AddFile("work/Long File Name.text");
    tree.AddFile("work/readme.md");
    // Shares its first letters with the directory "sub", so that one typed word can have two
    // completions.
    tree.AddDirectory("work/Sub Two");
    tree.AddFile("work/sub/file.txt");
  }

  // `kolv --complete WORD`, and with `described` after it.
  std::vector<std::string> Complete(const std::string& word, bool described = false) {
    std::vector<HostArgument> arguments;
    for (const char* argument : {"--complete", word.c_str(), described ? "described" : nullptr})
      if (argument != nullptr) arguments.push_back(HostArgument{argument, argument, true});
    KeptOutput out;
    WriteCompletions(StartHostFiles({HostDrive{'C', tree.Root(), "work"}}, 'C'), ReadKolvWords(arguments), out);
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < out.kept.size();) {
      std::size_t end = out.kept.find('\n', from);
      if (end == std::string::npos) {
        ADD_FAILURE() << "unended line: " << out.kept.substr(from);
        break;
      }
      lines.push_back(out.kept.substr(from, end - from));
      from = end + 1;
    }
    return lines;
  }

  TempTree tree;
};

TEST_P(CompletionTest, WritesTheDosNamesThatCompleteTheWord) {
  EXPECT_EQ(Complete(GetParam().word), GetParam().lines);
}

const std::string Dots121 = Repeated(".\\", 121);  // "SUB\" + these + "FILE.TXT": 254 characters

// A way to WORK of (PathSize - 3) characters, so that its directory SUB ends
// a path of PathSize characters and its backslash passes them.
std::string WayOfPathSizeLessThree() {
  const std::string odd = "SUB\\..\\";
  const std::string start = (PathSize - 3) % 2 == 0 ? "" : odd;
  return start + Repeated(".\\", static_cast<int>((PathSize - 3 - start.size()) / 2));
}

INSTANTIATE_TEST_SUITE_P(
    Words, CompletionTest,
    ::testing::Values(
        // Host byte order; long names by their 8.3 forms; directories with
        // their backslash; no "." or "..", and no dotfile, which no wildcard
        // matches, for an empty name.
        CompletionCase{"Empty", "", {"LONGFI~1.TEX", "SUBTWO~1\\", "README.MD", "SUB\\"}},
        CompletionCase{"EitherCase", "su", {"SUBTWO~1\\", "SUB\\"}},
        CompletionCase{"TailName", "lo", {"LONGFI~1.TEX"}},
        CompletionCase{"WholeName", "README.MD", {"README.MD"}},
        CompletionCase{"InsideADirectory", "SUB\\FI", {"SUB\\FILE.TXT"}},
        CompletionCase{"DirectoryAsTyped", "sub\\", {"sub\\FILE.TXT"}},
        CompletionCase{"DotEntriesWhenTyped", "SUB\\.", {"SUB\\.\\", "SUB\\..\\"}},
        CompletionCase{"Drive", "C:RE", {"C:README.MD"}},
        CompletionCase{"FromTheRoot", "\\WORK\\RE", {"\\WORK\\README.MD"}},
        CompletionCase{"Parent", "..\\WORK\\SU", {"..\\WORK\\SUBTWO~1\\", "..\\WORK\\SUB\\"}},
        CompletionCase{"LastFilespecOfAWord", "*.BAK,RE", {"*.BAK,README.MD"}},
        CompletionCase{"NoSuchDrive", "D:", {}},
        CompletionCase{"NoSuchDirectory", "NOSUCH\\", {}},
        CompletionCase{"SwitchCutsThePath", "SUB/FI", {}},
        CompletionCase{"NothingMatches", "X", {}},
        // The program reads a filespec of 255 characters and refuses a longer one.
        CompletionCase{"FilespecOf254", "SUB\\" + Dots121 + "F", {"SUB\\" + Dots121 + "FILE.TXT"}},
        CompletionCase{"FilespecOver255", "SUB\\" + Dots121 + ".\\F", {}},
        // A directory's backslash is part of the filespec it completes.
        CompletionCase{"DirectoryWithItsBackslashOverAPath", WayOfPathSizeLessThree() + "SU", {}},
        CompletionCase{"DirectoryWithItsBackslashAPath",
                       WayOfPathSizeLessThree().substr(0, PathSize - 5) + "SU",
                       {WayOfPathSizeLessThree().substr(0, PathSize - 5) + "SUB\\"}},
        // A word that begins with "--" is one of Kolv's, whatever names the
        // directory holds.
        CompletionCase{"KolvsWord", "--t", {"--trash"}},
        CompletionCase{"KolvsWords", "--", {"--help", "--version", "--read-ahead=", "--trash", "--dry-run", "--"}},
        CompletionCase{"NoKolvsWord", "--x", {}},
        // Its first 256 characters end in "RE".
        CompletionCase{"WordOverTheCommandLine", std::string(254, ',') + "RE" + std::string(40, 'Z'), {}}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.label); });

// Described, a tail name's line goes on with a tab and the host name it
// stands for; no other name has one, nor one the shell could not read.
class DescribedCompletion : public CompletionTest {};

TEST_P(DescribedCompletion, GivesTheHostNameBesideATailName) {
  tree.AddFile("work/sub/Meeting Notes.bak");
  tree.AddFile("work/caf\xC3\xA9 menu.txt");
  tree.AddFile("work/tab\there.txt");
  tree.AddFile("work/line\nend.txt");
  tree.AddFile("work/c1\xC2\x9B" "31m.txt");
  tree.AddFile("work/bad\xFF" " byte.txt");
  tree.AddFile("work/~k.txt");
  EXPECT_EQ(Complete(GetParam().word, true), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Words, DescribedCompletion,
    ::testing::Values(
        CompletionCase{"TailName", "lo", {"LONGFI~1.TEX\tLong File Name.text"}},
        CompletionCase{"Directories", "su", {"SUBTWO~1\\\tSub Two", "SUB\\"}},
        CompletionCase{"InsideADirectory", "sub\\m", {"sub\\MEETIN~1.BAK\tMeeting Notes.bak"}},
        CompletionCase{"AfterAnotherFilespec", "*.BAK,lo", {"*.BAK,LONGFI~1.TEX\tLong File Name.text"}},
        CompletionCase{"HostBytesAsTheyAre", "ca", {"CAF__M~1.TXT\tcaf\xC3\xA9 menu.txt"}},
        CompletionCase{"NotATailName", "re", {"README.MD"}},
        CompletionCase{"ATildeThatIsItsName", "~", {"~K.TXT"}},
        CompletionCase{"TabInTheHostName", "ta", {"TAB_HE~1.TXT"}},
        CompletionCase{"LineEndInTheHostName", "li", {"LINE_E~1.TXT"}},
        CompletionCase{"CsiInTheHostName", "c1", {"C1__31~1.TXT"}},
        CompletionCase{"InvalidUtf8InTheHostName", "bad", {"BAD_BY~1.TXT"}},
        CompletionCase{"KolvsWord", "--t", {"--trash"}},
        CompletionCase{"TabInTheWord", "*.BAK\tlo", {}}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kolv
