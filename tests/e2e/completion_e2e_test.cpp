// The names the built program gives the shell's completion: the DOS names of
// a real directory, one a line on standard output, with nothing drawn on the
// terminal; and zsh and fish completing with them at an interactive shell.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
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
        CompleteCase{"OnTheTerminal", "SUB\\M", "SUB\\MEETIN~1.BAK\n", true},
        CompleteCase{"KolvsWord", "--tr", "--trash\n", false}),
    [](const ::testing::TestParamInfo<CompleteCase>& info) { return std::string(info.param.label); });

struct ShellCase {
  const char* shell;   // "bash", "zsh" or "fish"
  const char* label;
  const char* typed;   // the line typed before TAB
  const char* line;    // the line after TAB, up to the cursor
  const char* closing; // what closes a quote the completion left open
  const char* word;    // the word the shell then reads, the name kolv gets
};

void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.shell << c.label; }

// `text` as one word for a POSIX shell, zsh and fish alike.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return quoted + "'";
}

// The row the line is typed on, as it stands with the cursor at its end.
std::function<bool(const TerminalModel&)> ShowsLine(const std::string& line) {
  return [line](const TerminalModel& screen) {
    const int row = screen.CursorRow();
    return (screen.RowText(row) + std::string(80, ' ')).compare(0, line.size(), line) == 0 &&
           screen.CursorColumn() == static_cast<int>(line.size());
  };
}

// An interactive bash, zsh or fish with the completion script of this source
// tree and kolv on the PATH, in `work`, its home `home`, set up for its
// prompt. `shell` is "bash", "zsh" or "fish"; none is started when it is not
// installed.
struct ShellAtPrompt {
  ShellAtPrompt(const std::string& shell, const TempTree& work, TempTree& home) {
    const std::string path = "/usr/bin/" + shell;
    if (access(path.c_str(), X_OK) != 0) return;
    home.AddDirectory("bin");
    home.AddSymlink("bin/kolv", KolvBinary());
    home.AddDirectory("functions");
    home.AddSymlink("functions/_kolv", std::string(KOLV_SOURCE_DIR) + "/completion/kolv.zsh");
    PtyLaunch launch;
    launch.workingDirectory = work.Root();
    launch.binary = "/usr/bin/env";
    launch.arguments = {"HOME=" + home.Root(), "XDG_CONFIG_HOME=" + home.Path("config"),
                        "XDG_DATA_HOME=" + home.Path("data"), "PATH=" + home.Path("bin") + ":/usr/bin:/bin",
                        path};
    std::string setup;
    if (shell == "bash") {
      launch.arguments.insert(launch.arguments.end(), {"--norc", "--noprofile", "-i"});
      setup = "unset HISTFILE; PS1='$ '; source " +
              Quoted(std::string(KOLV_SOURCE_DIR) + "/completion/kolv.bash") + "; echo re''ady\r";
    } else if (shell == "zsh") {
      launch.arguments.insert(launch.arguments.end(), {"-f", "-i"});
      setup = "unset HISTFILE; PS1='$ '; bindkey -e; fpath=(" + Quoted(home.Path("functions")) +
              " $fpath); autoload -Uz compinit; compinit -u -D; echo re''ady\r";
    } else {
      launch.arguments.insert(launch.arguments.end(), {"--no-config", "-i"});
      setup = "set fish_greeting; set -g fish_autosuggestion_enabled 0; function fish_prompt; "
              "echo -n '$ '; end; source " + Quoted(std::string(KOLV_SOURCE_DIR) + "/completion/kolv.fish") +
              "; echo re''ady\r";
    }
    program = std::make_unique<PtyProgram>(launch);
    if (program->StartError().empty()) program->SendKeys(setup);
  }

  // The shell started and shows its prompt after the setup.
  ::testing::AssertionResult Ready() const {
    if (program == nullptr) return ::testing::AssertionFailure() << "no shell";
    if (!program->StartError().empty()) return ::testing::AssertionFailure() << program->StartError();
    if (!program->WaitUntil([](const TerminalModel& screen) {
          return Shows(screen, "\nready\n") && ShowsLine("$ ")(screen);
        }))
      return ::testing::AssertionFailure() << program->Screen().Text();
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<PtyProgram> program;
};

#define SKIP_WITHOUT(shell)                                                                        \
  if (access((std::string("/usr/bin/") + (shell)).c_str(), X_OK) != 0) GTEST_SKIP() << (shell) << " is not installed"

// TAB at the prompt, in a directory whose names hold the characters each
// shell reads in its own way; then the line with printf in front of it, so
// the shell says which word it reads.
class ShellCompletion : public ::testing::TestWithParam<ShellCase> {};

TEST_P(ShellCompletion, PutsTheNameOnTheLineAsTheShellReadsItBack) {
  const ShellCase& c = GetParam();
  SKIP_WITHOUT(c.shell);
  TempTree work;
  for (const char* file : {"sub/file.txt", "old/Meeting Notes.bak", "Long File Name.text", "readme.md", "it's.txt", "a$b.txt",
                           "hi!.txt", "#l.txt", "~k.txt", "{e}.txt", "(f).txt", "g&h.txt",
                           "p%q.txt", "c^d.txt"})
    work.AddFile(file);
  TempTree home;
  ShellAtPrompt shell(c.shell, work, home);
  ASSERT_TRUE(shell.Ready());
  PtyProgram& program = *shell.program;

  program.SendKeys(std::string(c.typed) + "\t");
  EXPECT_TRUE(program.WaitUntil(ShowsLine(std::string("$ ") + c.line))) << program.Screen().Text();
  // Ctrl-A and Ctrl-E: the start and the end of the line.
  program.SendKeys(std::string("\x01printf '<%s>\\n' \x05") + c.closing + "\r");
  EXPECT_TRUE(program.WaitUntil([&c](const TerminalModel& screen) {
    return Shows(screen, std::string("\n<kolv>\n<") + c.word + ">\n");
  })) << program.Screen().Text();
  program.SendKeys("exit\r");
  EXPECT_TRUE(program.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(
    Zsh, ShellCompletion,
    ::testing::Values(
        // A directory: no blank after it, the quote left open to go on inside.
        ShellCase{"zsh", "Directory", "kolv su", "kolv SUB\\\\", "", "SUB\\"},
        ShellCase{"zsh", "DirectoryInSingleQuotes", "kolv 'SU", "kolv 'SUB\\", "'", "SUB\\"},
        ShellCase{"zsh", "InsideADirectory", "kolv 'SUB\\'F", "kolv 'SUB\\FILE.TXT' ", "", "SUB\\FILE.TXT"},
        ShellCase{"zsh", "EscapedBackslash", "kolv sub\\\\f", "kolv sub\\\\FILE.TXT ", "", "sub\\FILE.TXT"},
        ShellCase{"zsh", "InDoubleQuotes", "kolv \"sub\\\\f", "kolv \"sub\\\\FILE.TXT\" ", "", "sub\\FILE.TXT"},
        ShellCase{"zsh", "QuoteInAName", "kolv it", "kolv IT\\'S.TXT ", "", "IT'S.TXT"},
        ShellCase{"zsh", "QuoteInSingleQuotes", "kolv 'it", "kolv 'IT'\\''S.TXT' ", "", "IT'S.TXT"},
        ShellCase{"zsh", "AfterAnEscapedQuote", "kolv 'it'\\'", "kolv 'IT'\\''S.TXT' ", "", "IT'S.TXT"},
        ShellCase{"zsh", "DollarInDoubleQuotes", "kolv \"a", "kolv \"A\\$B.TXT\" ", "", "A$B.TXT"},
        // History expansion: '!' escaped even in double quotes.
        ShellCase{"zsh", "BangInDoubleQuotes", "kolv \"hi", "kolv \"HI\\!.TXT\" ", "", "HI!.TXT"},
        ShellCase{"zsh", "HashFirst", "kolv \\#", "kolv \\#L.TXT ", "", "#L.TXT"},
        ShellCase{"zsh", "TildeFirst", "kolv \\~", "kolv \\~K.TXT ", "", "~K.TXT"},
        ShellCase{"zsh", "Braces", "kolv \\{", "kolv \\{E\\}.TXT ", "", "{E}.TXT"},
        ShellCase{"zsh", "Parentheses", "kolv \\(", "kolv \\(F\\).TXT ", "", "(F).TXT"},
        ShellCase{"zsh", "Ampersand", "kolv g", "kolv G\\&H.TXT ", "", "G&H.TXT"},
        ShellCase{"zsh", "Caret", "kolv c", "kolv C\\^D.TXT ", "", "C^D.TXT"},
        ShellCase{"zsh", "LongName", "kolv lo", "kolv LONGFI\\~1.TEX ", "", "LONGFI~1.TEX"},
        ShellCase{"zsh", "AfterADrive", "kolv C:RE", "kolv C:README.MD ", "", "C:README.MD"},
        ShellCase{"zsh", "BlankBeforeTheName", "kolv 'a b,REA", "kolv 'a b,README.MD' ", "", "a b,README.MD"},
        ShellCase{"zsh", "Switch", "kolv /i", "kolv /I ", "", "/I"},
        // A host path: the directory's entries by their host names.
        ShellCase{"zsh", "HostPath", "kolv old/", "kolv old/Meeting\\ Notes.bak ", "", "old/Meeting Notes.bak"},
        ShellCase{"zsh", "HostPathInside", "kolv sub/f", "kolv sub/file.txt ", "", "sub/file.txt"},
        ShellCase{"zsh", "NothingMatches", "kolv x", "kolv x", "", "x"},
        // Kolv's own words; one that takes a number waits for it.
        ShellCase{"zsh", "KolvsWord", "kolv --tr", "kolv --trash ", "", "--trash"},
        ShellCase{"zsh", "KolvsNumberWord", "kolv --rea", "kolv --read-ahead=", "2", "--read-ahead=2"}),
    [](const ::testing::TestParamInfo<ShellCase>& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Fish, ShellCompletion,
    ::testing::Values(
        // A lone directory comes with its entries: fish puts their common
        // start on the line, with no blank after it.
        ShellCase{"fish", "Directory", "kolv su", "kolv SUB\\\\", "", "SUB\\"},
        ShellCase{"fish", "DirectoryInSingleQuotes", "kolv 'SU", "kolv 'SUB\\\\", "'", "SUB\\"},
        ShellCase{"fish", "DirectoryInDoubleQuotes", "kolv \"SU", "kolv \"SUB\\\\", "\"", "SUB\\"},
        ShellCase{"fish", "InsideADirectory", "kolv 'SUB\\\\F", "kolv 'SUB\\\\FILE.TXT' ", "", "SUB\\FILE.TXT"},
        ShellCase{"fish", "EscapedBackslash", "kolv sub\\\\f", "kolv sub\\\\FILE.TXT ", "", "sub\\FILE.TXT"},
        ShellCase{"fish", "InDoubleQuotes", "kolv \"sub\\\\f", "kolv sub\\\\FILE.TXT ", "", "sub\\FILE.TXT"},
        ShellCase{"fish", "QuoteInAName", "kolv it", "kolv IT\\'S.TXT ", "", "IT'S.TXT"},
        ShellCase{"fish", "QuoteInSingleQuotes", "kolv 'it", "kolv IT\\'S.TXT ", "", "IT'S.TXT"},
        ShellCase{"fish", "DollarInDoubleQuotes", "kolv \"a", "kolv A\\$B.TXT ", "", "A$B.TXT"},
        ShellCase{"fish", "Bang", "kolv \"hi", "kolv HI!.TXT ", "", "HI!.TXT"},
        // A '#' beginning a word begins a comment.
        ShellCase{"fish", "HashFirst", "kolv \\#", "kolv \\#L.TXT ", "", "#L.TXT"},
        ShellCase{"fish", "TildeFirst", "kolv \\~", "kolv \\~K.TXT ", "", "~K.TXT"},
        ShellCase{"fish", "Braces", "kolv \\{", "kolv \\{E\\}.TXT ", "", "{E}.TXT"},
        ShellCase{"fish", "Parentheses", "kolv \\(", "kolv \\(F\\).TXT ", "", "(F).TXT"},
        ShellCase{"fish", "Ampersand", "kolv g", "kolv G\\&H.TXT ", "", "G&H.TXT"},
        ShellCase{"fish", "Percent", "kolv p", "kolv P\\%Q.TXT ", "", "P%Q.TXT"},
        ShellCase{"fish", "LongName", "kolv lo", "kolv LONGFI~1.TEX ", "", "LONGFI~1.TEX"},
        ShellCase{"fish", "AfterADrive", "kolv C:RE", "kolv C:README.MD ", "", "C:README.MD"},
        ShellCase{"fish", "BlankBeforeTheName", "kolv 'a b,REA", "kolv 'a b,README.MD' ", "", "a b,README.MD"},
        ShellCase{"fish", "Switch", "kolv /i", "kolv /I ", "", "/I"},
        // A host path: the directory's entries by their host names.
        ShellCase{"fish", "HostPath", "kolv old/", "kolv old/Meeting\\ Notes.bak ", "", "old/Meeting Notes.bak"},
        ShellCase{"fish", "HostPathInside", "kolv sub/f", "kolv sub/file.txt ", "", "sub/file.txt"},
        ShellCase{"fish", "NothingMatches", "kolv x", "kolv x", "", "x"},
        ShellCase{"fish", "KolvsWord", "kolv --tr", "kolv --trash ", "", "--trash"},
        ShellCase{"fish", "KolvsNumberWord", "kolv --rea", "kolv --read-ahead=", "2", "--read-ahead=2"}),
    [](const ::testing::TestParamInfo<ShellCase>& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Bash, ShellCompletion,
    ::testing::Values(
        // A directory: no blank after it, in quotes for its backslash.
        ShellCase{"bash", "Directory", "kolv su", "kolv 'SUB\\'", "", "SUB\\"},
        ShellCase{"bash", "KolvsWord", "kolv --tr", "kolv --trash ", "", "--trash"},
        ShellCase{"bash", "KolvsNumberWord", "kolv --rea", "kolv --read-ahead=", "2", "--read-ahead=2"},
        ShellCase{"bash", "Switch", "kolv /i", "kolv /I ", "", "/I"},
        // A host path: the directory's entries by their host names.
        ShellCase{"bash", "HostPath", "kolv old/", "kolv old/Meeting\\ Notes.bak ", "", "old/Meeting Notes.bak"},
        ShellCase{"bash", "HostPathInside", "kolv sub/f", "kolv sub/file.txt ", "", "sub/file.txt"}),
    [](const ::testing::TestParamInfo<ShellCase>& info) { return std::string(info.param.label); });

// A name of the list and what stands after it on its row: its description
// as the shell shows it, or nothing.
struct ListedName {
  const char* name;
  const char* after;
};

struct ListCase {
  const char* shell;
  const char* label;
  const char* typed;  // the keys, TABs included
  std::vector<ListedName> listed;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.shell << c.label; }

// True when a row of the screen holds `name` as it is, followed on the row
// by `after`.
bool Lists(const TerminalModel& screen, const ListedName& listed) {
  for (int row = 0; row < screen.Rows(); ++row) {
    const std::string text = screen.RowText(row);
    for (std::size_t at = text.find(listed.name); at != std::string::npos; at = text.find(listed.name, at + 1)) {
      const std::size_t end = at + std::string(listed.name).size();
      // A whole name: not the end of a longer one, as "\~1.HTM" is.
      const bool whole = (at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' ');
      if (whole && text.find(listed.after, end) != std::string::npos) return true;
    }
  }
  return false;
}

// The list the shell shows for an ambiguous word: the names as kolv gives
// them, no escapes; zsh and fish with a tail name's host name beside it and
// a word of each switch and of Kolv's words; bash at the second TAB, as with
// its own completions.
class ShellList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ShellList, ShowsTheNamesAsTheyAre) {
  const ListCase& c = GetParam();
  SKIP_WITHOUT(c.shell);
  TempTree work;
  for (const char* file : {"page one.htm", "page two.htm", "pic.jpg", "Proj Dir/x.txt"}) work.AddFile(file);
  TempTree home;
  ShellAtPrompt shell(c.shell, work, home);
  ASSERT_TRUE(shell.Ready());
  PtyProgram& program = *shell.program;
  program.SendKeys(c.typed);
  EXPECT_TRUE(program.WaitUntil([&c](const TerminalModel& screen) {
    for (const ListedName& listed : c.listed)
      if (!Lists(screen, listed)) return false;
    return true;
  })) << program.Screen().Text();
  // Ctrl-U: the line dropped.
  program.SendKeys("\x15" "exit\r");
  EXPECT_TRUE(program.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(
    Shells, ShellList,
    ::testing::Values(
        ListCase{"zsh", "Names", "kolv P\t",
                 {{"PAGEON~1.HTM", "-- page one.htm"}, {"PAGETW~1.HTM", "-- page two.htm"},
                  {"PROJDI~1\\", "-- Proj Dir"}, {"PIC.JPG", ""}}},
        ListCase{"zsh", "Switches", "kolv /\t",
                 {{"/S", "-- search subdirectories too"}, {"/?", "-- the usage screen"},
                  {"/N", "-- delete without asking, be careful"}}},
        ListCase{"zsh", "KolvsWords", "kolv --\t",
                 {{"--trash", "-- move the files to the trash, not delete them"},
                  {"--", "-- every word after it is a file, none a switch"}}},
        ListCase{"fish", "Names", "kolv P\t",
                 {{"PAGEON~1.HTM", "(page one.htm)"}, {"PAGETW~1.HTM", "(page two.htm)"},
                  {"PROJDI~1\\", "(Proj Dir)"}, {"PIC.JPG", ""}}},
        ListCase{"fish", "Switches", "kolv /\t",
                 {{"/S", "(search subdirectories too)"}, {"/?", "(the usage screen)"}}},
        ListCase{"fish", "KolvsWords", "kolv --\t",
                 {{"--trash", "(move the files to the trash, not delete them)"},
                  {"--", "(every word after it is a file, none a switch)"}}},
        // Nothing to put on the line: the second TAB lists.
        ListCase{"bash", "AtTheSecondTab", "kolv P\t\t",
                 {{"PAGEON~1.HTM", ""}, {"PAGETW~1.HTM", ""}, {"PROJDI~1\\", ""}, {"PIC.JPG", ""}}}),
    [](const ::testing::TestParamInfo<ListCase>& info) {
      return std::string(info.param.shell) + "_" + info.param.label;
    });

}  // namespace
}  // namespace kolv
