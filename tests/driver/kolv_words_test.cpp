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
  bool plainHelp;
  bool ends;
  std::string output;  // "usage" for the usage text
  std::string error;
  int exitCode;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << '[' << argument << ']';
  *os << (c.plainHelp ? " plain" : " screen");
}

class KolvAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(KolvAnswerTest, IsTheWordsOwn) {
  const AnswerCase& c = GetParam();
  std::vector<HostArgument> arguments;
  for (const std::string& argument : c.arguments)
    arguments.push_back(HostArgument{argument, argument, true});
  const KolvAnswer answer = AnswerKolvWords(ReadKolvWords(arguments), "1.2.3", c.plainHelp);
  EXPECT_EQ(answer.Ends, c.ends);
  EXPECT_EQ(answer.Output, c.output == "usage" ? UsageText() : c.output);
  EXPECT_EQ(answer.Error, c.error);
  EXPECT_EQ(answer.ExitCode, c.exitCode);
}

const char BadNumber[] = "kolv: --read-ahead takes a number from 0 to 16\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, KolvAnswerTest,
    ::testing::Values(
        AnswerCase{{"--version"}, false, true, "kolv 1.2.3\n", "", 0},
        AnswerCase{{"--read-ahead=x", "--version"}, true, true, "kolv 1.2.3\n", "", 0},
        AnswerCase{{"--help"}, true, true, "usage", "", 0},
        AnswerCase{{"--read-ahead=99", "--help"}, true, true, "usage", "", 0},
        // On a terminal, --help is the screen: the run goes on.
        AnswerCase{{"--help"}, false, false, "", "", 0},
        AnswerCase{{"--read-ahead=17", "*.BAK"}, true, true, "", BadNumber, 2},
        AnswerCase{{"--read-ahead=", "--complete", "x"}, false, true, "", BadNumber, 2},
        AnswerCase{{"--read-ahead=16", "*.BAK"}, true, false, "", "", 0},
        AnswerCase{{"--complete", "--version"}, true, false, "", "", 0},
        AnswerCase{{"--", "--version"}, true, false, "", "", 0}));

// Every word --help tells of, at its column, the number word with its range;
// --complete is the shells' own and is not told.
TEST(KolvWordLines, TellEachWordTheUserTypes) {
  EXPECT_EQ(KolvWordLines(),
            "   kolv --help       this text (the screen on a terminal)\n"
            "   kolv --version    the version\n"
            "   --read-ahead=N    threads reading directories ahead, 0 to 16\n"
            "   --                every word after it is a file, none a switch\n");
  EXPECT_NE(UsageText().find(KolvWordLines()), std::string::npos);
}

}  // namespace
}  // namespace kolv
