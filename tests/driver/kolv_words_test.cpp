// What each of Kolv's words is answered with before any screen: the text for
// standard output or standard error and the exit code, or the run going on.

#include "driver/kolv_words.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver/usage.h"

namespace kolv {
namespace {

struct AnswerCase {
  std::vector<std::string> arguments;
  bool ends;
  std::string output;  // "usage" for the usage text
  std::string error;
  int exitCode;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << '[' << argument << ']';
}

class KolvAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(KolvAnswerTest, IsTheWordsOwn) {
  const AnswerCase& c = GetParam();
  std::vector<HostArgument> arguments;
  for (const std::string& argument : c.arguments)
    arguments.push_back(HostArgument{argument, argument, true});
  const KolvAnswer answer = AnswerKolvWords(ReadKolvWords(arguments), "1.2.3");
  EXPECT_EQ(answer.Ends, c.ends);
  EXPECT_EQ(answer.Output, c.output == "usage" ? UsageText() : c.output);
  EXPECT_EQ(answer.Error, c.error);
  EXPECT_EQ(answer.ExitCode, c.exitCode);
}

const char BadNumber[] = "kolv: --read-ahead takes a number from 0 to 16\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, KolvAnswerTest,
    ::testing::Values(
        AnswerCase{{"--version"}, true, "kolv 1.2.3\n", "", 0},
        AnswerCase{{"--read-ahead=x", "--version"}, true, "kolv 1.2.3\n", "", 0},
        // --help is plain lines everywhere, a terminal too: never the screen.
        AnswerCase{{"--help"}, true, "usage", "", 0},
        AnswerCase{{"-h"}, true, "usage", "", 0},
        AnswerCase{{"--read-ahead=99", "--help"}, true, "usage", "", 0},
        AnswerCase{{"*.BAK", "/N", "--help"}, true, "usage", "", 0},
        AnswerCase{{"--read-ahead=17", "*.BAK"}, true, "", BadNumber, 2},
        AnswerCase{{"--read-ahead=", "--complete", "x"}, true, "", BadNumber, 2},
        AnswerCase{{"--read-ahead=16", "*.BAK"}, false, "", "", 0},
        AnswerCase{{"--complete", "--version"}, false, "", "", 0},
        AnswerCase{{"--", "--version"}, false, "", "", 0},
        // --trash and --dry-run ask for nothing of their own: help and version
        // still decide.
        AnswerCase{{"--trash", "--help"}, true, "usage", "", 0},
        AnswerCase{{"--dry-run", "--help"}, true, "usage", "", 0},
        AnswerCase{{"*.BAK", "--trash", "--version"}, true, "kolv 1.2.3\n", "", 0},
        AnswerCase{{"*.BAK", "--dry-run", "--version"}, true, "kolv 1.2.3\n", "", 0},
        AnswerCase{{"--trash", "--read-ahead=17"}, true, "", BadNumber, 2},
        AnswerCase{{"--dry-run", "--read-ahead=17"}, true, "", BadNumber, 2},
        AnswerCase{{"--trash", "*.BAK"}, false, "", "", 0},
        AnswerCase{{"--dry-run", "*.BAK"}, false, "", "", 0}));

struct TrashCase {
  std::vector<std::string> arguments;
  bool trash;
  bool dryRun;
  KolvRequest request;
  std::vector<std::string> words;  // what is left for the tail
};

void PrintTo(const TrashCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << '[' << argument << ']';
}

class TrashWordTest : public ::testing::TestWithParam<TrashCase> {};

// --trash and --dry-run anywhere before "--", never a filespec there; after it, a filespec
// like any other word; only as written, so a DOS-looking spelling stays the
// user's (and is refused as an unknown option).
TEST_P(TrashWordTest, IsReadBeforeTheEndOfKolvsWords) {
  const TrashCase& c = GetParam();
  std::vector<HostArgument> arguments;
  for (const std::string& argument : c.arguments)
    arguments.push_back(HostArgument{argument, argument, true});
  const KolvWords words = ReadKolvWords(arguments);
  EXPECT_EQ(words.Trash, c.trash);
  EXPECT_EQ(words.DryRun, c.dryRun);
  EXPECT_EQ(words.Request, c.request);
  std::vector<std::string> left;
  for (const HostArgument& word : words.Words) left.push_back(word.Host);
  EXPECT_EQ(left, c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TrashWordTest,
    ::testing::Values(
        TrashCase{{"*.BAK", "/N"}, false, false, KolvRequest::Run, {"*.BAK", "/N"}},
        TrashCase{{"--trash", "*.BAK", "/S"}, true, false, KolvRequest::Run, {"*.BAK", "/S"}},
        TrashCase{{"*.BAK", "/S", "--trash"}, true, false, KolvRequest::Run, {"*.BAK", "/S"}},
        TrashCase{{"--trash", "--read-ahead=2", "--trash", "x"}, true, false, KolvRequest::Run, {"x"}},
        TrashCase{{"*.BAK", "--trash", "--", "a"}, true, false, KolvRequest::Run, {"*.BAK", "a"}},
        TrashCase{{"--", "--trash"}, false, false, KolvRequest::Run, {"--trash"}},
        TrashCase{{"*.BAK", "--", "--trash"}, false, false, KolvRequest::Run, {"*.BAK", "--trash"}},
        TrashCase{{"--trash", "--help"}, true, false, KolvRequest::Help, {}},
        TrashCase{{"--TRASH", "*.BAK"}, false, false, KolvRequest::Run, {"--TRASH", "*.BAK"}},
        TrashCase{{"--trash=1"}, false, false, KolvRequest::Run, {"--trash=1"}},
        TrashCase{{"/trash"}, false, false, KolvRequest::Run, {"/trash"}},
        TrashCase{{"--dry-run", "*.BAK", "/S"}, false, true, KolvRequest::Run, {"*.BAK", "/S"}},
        TrashCase{{"*.BAK", "/N", "--dry-run"}, false, true, KolvRequest::Run, {"*.BAK", "/N"}},
        TrashCase{{"--dry-run", "--trash", "--dry-run", "x"}, true, true, KolvRequest::Run, {"x"}},
        TrashCase{{"--", "--dry-run"}, false, false, KolvRequest::Run, {"--dry-run"}},
        TrashCase{{"--dry-run", "--help"}, false, true, KolvRequest::Help, {}},
        TrashCase{{"--DRY-RUN", "*.BAK"}, false, false, KolvRequest::Run, {"--DRY-RUN", "*.BAK"}},
        TrashCase{{"--dry-run=1"}, false, false, KolvRequest::Run, {"--dry-run=1"}}));

// What the shells complete a "--" word with: the words --help tells of, as
// typed, in the table's order.
TEST(KolvWordCompletions, AreTheWordsTheUserTypes) {
  EXPECT_EQ(KolvWordCompletions("--"),
            "--help\n--version\n--read-ahead=\n--trash\n--dry-run\n--\n");
  EXPECT_EQ(KolvWordCompletions("--d"), "--dry-run\n");
  EXPECT_EQ(KolvWordCompletions("--t"), "--trash\n");
  EXPECT_EQ(KolvWordCompletions("--trash"), "--trash\n");
  EXPECT_EQ(KolvWordCompletions("--r"), "--read-ahead=\n");
  EXPECT_EQ(KolvWordCompletions("--trashx"), "");
  EXPECT_EQ(KolvWordCompletions("--co"), "") << "--complete is the shells' own";
}

// Every word --help tells of, at its column, the number word with its range.
TEST(KolvWordLines, TellEachWordTheUserTypes) {
  EXPECT_EQ(KolvWordLines(),
            "   kolv --help           this text\n"
            "   kolv --version        the version\n"
            "   kolv --complete WORD  the names that complete WORD, for the shell\n"
            "   --read-ahead=N        threads reading directories ahead, 0 to 16\n"
            "   --trash               the files go to the trash, not deleted (Linux)\n"
            "   --dry-run             the list on standard output, nothing deleted\n"
            "   --                    every word after it is a file, none a switch\n");
  EXPECT_NE(UsageText().find(KolvWordLines()), std::string::npos);
}

}  // namespace
}  // namespace kolv
