// Host names made to attack a terminal (escape sequences, control
// characters, line ends, invalid UTF-8, C1 controls) in the tree, in the
// working directory and on the command line: the bytes the program sends to
// the terminal hold none of them, through the search, the list, the
// questions, the deletion and the fatal report.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"
#include "support/terminal_bytes.h"

namespace kolv {
namespace {

// The working directory, itself with a hostile name.
const std::string Work = "\x1b[7mwork\n";

const std::vector<std::string> HostileFiles = {
    "\x1b[2J\x1b[31mred.bak",
    "line\nbreak.bak",
    "bell\x07.bak",
    "\r\rcarriage.bak",
    "tab\tname.bak",
    "del\x7f.bak",
    "\xff\xfe\xfd.bak",
    "bad\xc3\x28utf.bak",
    "\xc2\x9b" "31mc1.bak",
    "\x9b" "2Jraw.bak",
    "\x1b]0;title\x07/inner.bak",
    "\x1bP+q\x1b\\/dcs.bak",
};

// Refused when its turn comes, last of all (its directory sorts last): the
// report names it.
const std::string ReadOnlyFile = "\xff\x1b[41mz/\x1b[41mlast.bak";

struct HostileRun {
  const char* label;
  std::vector<std::string> switches;
  const char* question;  // shown before the first answer
  const char* answers;
};

void PrintTo(const HostileRun& param, std::ostream* out) { *out << param.label; }

class HostileNames : public ::testing::TestWithParam<HostileRun> {};

TEST_P(HostileNames, NeverReachTheTerminalAsTheyStand) {
  TempTree tree;
  for (const std::string& name : HostileFiles) tree.AddFile(Work + "/" + name, "x");
  tree.AddFile(Work + "/" + ReadOnlyFile, "kept");
  tree.MakeReadOnly(Work + "/" + ReadOnlyFile);

  PtyLaunch launch;
  launch.workingDirectory = tree.Path(Work);
  // A hostile path on the command line names its file, listed once more.
  launch.arguments = {"*.BAK", HostileFiles[10]};
  for (const std::string& s : GetParam().switches) launch.arguments.push_back(s);
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  // The terminal may have read the frame that shows the question only in
  // part: its rest comes before the program waits.
  ASSERT_TRUE(program.WaitUntil([&](const TerminalModel& t) {
    return Shows(t, GetParam().question) && !EndsCutShort(program.Output());
  })) << program.Screen().Text();
  EXPECT_EQ(TerminalBytesProblem(program.Output()), "") << program.Screen().Text();

  // One key per prompt: each is pressed once the program waits for it.
  for (const char* key = GetParam().answers; *key != '\0'; ++key)
    program.SendKeys(std::string(1, *key));
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1) << program.Screen().Text();
  EXPECT_TRUE(Shows(program.Screen(), "Erase : access denied (")) << program.Screen().Text();
  EXPECT_EQ(TerminalBytesProblem(program.BeforeLeavingAlternateScreen()), "");
  // The closing lines: plain lines, each ending in CR LF.
  std::string closing = program.AfterAlternateScreen();
  for (std::size_t end; (end = closing.find("\r\n")) != std::string::npos; closing.erase(0, end + 2))
    EXPECT_EQ(TerminalBytesProblem(closing.substr(0, end)), "") << closing;
  EXPECT_TRUE(program.TerminalSettingsRestored());

  // Every hostile name was found and deleted through its short name.
  for (const std::string& name : HostileFiles) EXPECT_FALSE(tree.Exists(Work + "/" + name)) << name;
  EXPECT_EQ(tree.Contents(Work + "/" + ReadOnlyFile), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HostileNames,
    ::testing::Values(HostileRun{"ListThenDeletion", {"/S"}, "More ... Press any key", "    y"},
                      HostileRun{"Questions", {"/S", "/I"}, "Delete? [Y/N/Q]",
                                 "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"}),
    [](const ::testing::TestParamInfo<HostileRun>& info) { return std::string(info.param.label); });

// Bytes cut inside a sequence or a character are told from whole ones.
TEST(TerminalBytesCheck, TellsBytesCutShort) {
  for (const char* cut : {"ab\x1b", "ab\x1b[", "ab\x1b[12;4", "ab\xe2", "ab\xe2\x94", "\xf0\x9f\x98"})
    EXPECT_TRUE(EndsCutShort(cut)) << cut;
  for (const char* whole : {"", "ab", "ab\x1b[12;40H", "ab\x1b[?25h", "ab\xe2\x94\x80", "\xc3\x87",
                            "\x1b[0mx"})
    EXPECT_FALSE(EndsCutShort(whole)) << whole;
}

// The check used above catches each kind of byte the names hold, had they
// been sent as they stand, and passes what the renderer does send.
TEST(TerminalBytesCheck, CatchesRawNamesAndPassesTheRenderersOwnBytes) {
  for (const std::string& name : HostileFiles)
    EXPECT_NE(TerminalBytesProblem("\x1b[1;1H" + name), "") << name;
  EXPECT_EQ(TerminalBytesProblem("\x1b[0m\x1b[2J\x1b[?25l\x1b[1;1H\x1b[0;97;40m \xe2\x86\x90"
                                 "\xe2\x99\xaa\xc3\x87\x1b[25;80H\x1b[?25h"),
            "");
}

}  // namespace
}  // namespace kolv
