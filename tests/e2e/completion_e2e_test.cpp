// The names the built program gives the shell's completion: the DOS names of
// a real directory, one a line on standard output, with nothing drawn on the
// terminal.

#include <gtest/gtest.h>

#include <string>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

struct CompleteCase {
  const char* label;
  const char* word;
  const char* names;  // standard output, line by line
  bool toTerminal;    // standard output is the terminal, not a file
};

void PrintTo(const CompleteCase& c, std::ostream* os) { *os << c.label; }

class CompleteOnTerminal : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(CompleteOnTerminal, WritesTheNamesAndDrawsNothing) {
  const CompleteCase& c = GetParam();
  TempTree out;
  TempTree tree;
  tree.AddFile("Long File Name.text");
  tree.AddFile("readme.md");
  tree.AddFile("sub/Meeting Notes.bak");
  tree.AddDirectory("sub/old");

  PtyLaunch launch;
  launch.workingDirectory = tree.Root();
  launch.arguments = {"--complete", c.word};
  if (!c.toTerminal) launch.outputFile = out.Path("names");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_TRUE(program.TerminalSettingsRestored());
  if (c.toTerminal) {
    // The terminal turns each line end into CR LF.
    std::string expected;
    for (const char* p = c.names; *p != '\0'; ++p) {
      if (*p == '\n') expected += '\r';
      expected += *p;
    }
    EXPECT_EQ(program.Output(), expected);
  } else {
    EXPECT_EQ(out.Contents("names"), c.names);
    EXPECT_EQ(program.Output(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, CompleteOnTerminal,
    ::testing::Values(
        CompleteCase{"Directory", "SU", "SUB\\\n", false},
        CompleteCase{"LongName", "lo", "LONGFI~1.TEX\n", false},
        CompleteCase{"InsideADirectory", "SUB\\", "SUB\\MEETIN~1.BAK\nSUB\\OLD\\\n", false},
        CompleteCase{"Everything", "", "LONGFI~1.TEX\nREADME.MD\nSUB\\\n", false},
        CompleteCase{"Nothing", "X", "", false},
        CompleteCase{"OnTheTerminal", "SUB\\M", "SUB\\MEETIN~1.BAK\n", true}),
    [](const ::testing::TestParamInfo<CompleteCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kolv
