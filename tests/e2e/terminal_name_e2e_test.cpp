// The terminal's name and the colour convention, on a real terminal (a
// pseudo-terminal with libvterm as the screen): a terminal that names itself
// dumb, or names nothing, gets no screen and nothing is searched; NO_COLOR
// sends the screen without colour, its frames bold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"
#include "support/terminal_bytes.h"

namespace kolv {
namespace {

constexpr char ListQuestion[] = "Delete these files? [Y/N]";

PtyLaunch In(const TempTree& tree, std::vector<std::string> arguments,
             std::vector<std::string> environment) {
  PtyLaunch launch;
  launch.workingDirectory = tree.Root();
  launch.arguments = std::move(arguments);
  launch.environment = std::move(environment);
  return launch;
}

void AddKeptFiles(TempTree& tree) {
  tree.AddFile("A.BAK", "keep");
  tree.AddFile("OLD/B.BAK", "keep");
}

void ExpectKept(const TempTree& tree) {
  EXPECT_EQ(tree.Contents("A.BAK"), "keep");
  EXPECT_EQ(tree.Contents("OLD/B.BAK"), "keep");
}

struct DumbCase {
  const char* name;
  std::vector<std::string> environment;
  const char* said;        // in the refusal's brackets
  bool outputToFile;       // standard output a file: the screen would go to /dev/tty
};

void PrintTo(const DumbCase& c, std::ostream* os) { *os << c.name; }

class DumbTerminal : public ::testing::TestWithParam<DumbCase> {};

// Refused before anything is drawn or searched, even with /N, which would
// delete without a question: one line on standard error (the terminal) and
// not one escape sequence.
TEST_P(DumbTerminal, IsRefusedWithOneLineAndTheTreeUntouched) {
  TempTree tree;
  AddKeptFiles(tree);
  TempTree out;
  PtyLaunch launch = In(tree, {"*.BAK", "/S", "/N"}, GetParam().environment);
  if (GetParam().outputToFile) launch.outputFile = out.Path("output");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  EXPECT_EQ(program.Output(),
            std::string("kolv: this terminal cannot show the screen (") + GetParam().said + ")\r\n");
  EXPECT_FALSE(program.AlternateScreenUsed());
  EXPECT_TRUE(program.TerminalSettingsRestored());
  if (GetParam().outputToFile) {
    EXPECT_EQ(out.Contents("output"), "");
  }
  ExpectKept(tree);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DumbTerminal,
    ::testing::Values(DumbCase{"Dumb", {"TERM=dumb"}, "TERM=dumb", false},
                      DumbCase{"Unset", {"TERM"}, "TERM unset", false},
                      DumbCase{"Empty", {"TERM="}, "TERM empty", false},
                      DumbCase{"DumbWithOutputToAFile", {"TERM=dumb"}, "TERM=dumb", true},
                      DumbCase{"UnsetWithOutputToAFile", {"TERM"}, "TERM unset", true}),
    [](const ::testing::TestParamInfo<DumbCase>& info) { return std::string(info.param.name); });

// The words that draw no screen are decided first: --help as plain lines on
// the dumb terminal itself, --version as ever.
TEST(DumbTerminalWords, HelpIsPlainLinesAndVersionItsLine) {
  TempTree tree;
  AddKeptFiles(tree);
  {
    PtyProgram program(In(tree, {"--help", "*.BAK", "/N"}, {"TERM=dumb"}));
    ASSERT_EQ(program.StartError(), "");
    ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
    EXPECT_EQ(program.ExitCode(), 0);
    const std::string& text = program.Output();
    EXPECT_EQ(text.rfind("Command line usage:\r\n\r\n   KOLV [options] [filespec1]", 0), 0u) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_FALSE(program.AlternateScreenUsed());
  }
  {
    PtyProgram program(In(tree, {"--version"}, {"TERM"}));
    ASSERT_EQ(program.StartError(), "");
    ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
    EXPECT_EQ(program.ExitCode(), 0);
    EXPECT_EQ(program.Output(), "kolv " KOLV_VERSION "\r\n");
  }
  ExpectKept(tree);
}

// Every SGR sequence in `bytes` with its parameters ("0;1", "0;97;44").
std::vector<std::string> SgrParameters(const std::string& bytes) {
  std::vector<std::string> found;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    if (end < bytes.size() && bytes[end] == 'm') found.push_back(bytes.substr(at + 2, end - at - 2));
  }
  return found;
}

struct ColourCase {
  const char* name;
  std::vector<std::string> environment;
  bool colour;  // sent in colour
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ColourConvention : public ::testing::TestWithParam<ColourCase> {};

// With NO_COLOR set and not empty, the list question on the terminal: no
// colour in any SGR sent, the frames and the banner bold, the text and the
// blank screen around the windows plain. An empty NO_COLOR asks nothing.
TEST_P(ColourConvention, FramesBoldTextPlainNoColourSgr) {
  TempTree tree;
  AddKeptFiles(tree);
  PtyProgram program(In(tree, {"*.BAK", "/S"}, GetParam().environment));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(
      [](const TerminalModel& t) { return Shows(t, ListQuestion); }))
      << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_EQ(TerminalBytesProblem(program.Output()), "");
  const std::vector<std::string> sgr = SgrParameters(program.Output());
  ASSERT_FALSE(sgr.empty());
  bool anyColour = false;
  for (const std::string& parameters : sgr) {
    if (parameters != "0" && parameters != "0;1") anyColour = true;
  }
  EXPECT_EQ(anyColour, GetParam().colour) << program.Output();

  const TerminalModel& screen = program.Screen();
  ASSERT_TRUE(screen.TextAt(2, 5, "│      Kolv - Quindle")) << screen.Text();
  const bool bold = !GetParam().colour;
  // The banner's frame and text, the work window's frame corners and sides.
  for (const auto& [row, column] : std::vector<std::pair<int, int>>{
           {1, 5}, {1, 40}, {2, 5}, {2, 11}, {2, 75}, {3, 75}, {5, 5}, {12, 5}, {12, 75}, {20, 40}}) {
    EXPECT_EQ(screen.Bold(row, column), bold) << "row " << row << " column " << column;
  }
  // The work window's text and the blank screen around the windows.
  for (const auto& [row, column] : std::vector<std::pair<int, int>>{
           {6, 6}, {7, 9}, {12, 40}, {0, 0}, {24, 79}, {10, 2}}) {
    EXPECT_FALSE(screen.Bold(row, column)) << "row " << row << " column " << column;
  }
  EXPECT_EQ(screen.Attr(7, 9), GetParam().colour ? 0x1F : -1);
  program.SendKeys("n");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  ExpectKept(tree);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ColourConvention,
    ::testing::Values(ColourCase{"NoColourSet", {"NO_COLOR=1"}, false},
                      ColourCase{"NoColourAnyWord", {"NO_COLOR=no"}, false},
                      ColourCase{"NoColourEmpty", {"NO_COLOR="}, true},
                      ColourCase{"NoColourUnset", {"NO_COLOR"}, true}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
