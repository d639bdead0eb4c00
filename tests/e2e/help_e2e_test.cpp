// --help and -h of the built program on a real terminal (a pseudo-terminal
// with libvterm as the screen): plain lines on the normal screen, where the
// scrollback keeps them, without a screen drawn or a key waited for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

class HelpOnTerminal : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(HelpOnTerminal, WritesPlainLinesAndEndsWithoutAKey) {
  TempTree directory;
  directory.AddFile("X.TXT", "x");
  PtyProgram program(directory.Root(), GetParam());
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_FALSE(program.AlternateScreenUsed());
  const std::string& bytes = program.Output();
  EXPECT_EQ(bytes.rfind("Command line usage:\r\n\r\n   KOLV [options] [filespec1]", 0), 0u) << bytes;
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << "no screen drawn: " << bytes;
  EXPECT_NE(bytes.find("\r\n   --trash "), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\r\n   --dry-run "), std::string::npos) << bytes;
  // On the normal screen, below the shell's lines: the user reads it there
  // and in the scrollback once the program has ended.
  const TerminalModel& terminal = program.Screen();
  EXPECT_EQ(terminal.RowText(0), "Command line usage:") << terminal.Text();
  EXPECT_TRUE(Shows(terminal, "   --trash               the files go to the trash")) << terminal.Text();
  EXPECT_TRUE(program.TerminalSettingsRestored());
  EXPECT_TRUE(directory.Exists("X.TXT"));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, HelpOnTerminal,
                         ::testing::Values(std::vector<std::string>{"--help"},
                                           std::vector<std::string>{"-h"},
                                           std::vector<std::string>{"X.TXT", "/N", "--help"},
                                           std::vector<std::string>{"--help", "--version"},
                                           std::vector<std::string>{"--dry-run", "-h", "/S"}));

}  // namespace
}  // namespace kolv
