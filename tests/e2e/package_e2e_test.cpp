// The manual page and the Debian package, as a user gets them: the files the
// package installs, what lintian says of it, its binary, and the bash
// completion it brings (zsh's and fish's are tried in completion_e2e_test).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// Runs a shell command; its exit status and everything it printed.
struct Ran {
  int status;
  std::string output;
};

Ran RunShell(const std::string& command) {
  Ran ran{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.output.append(buffer, n);
  int status = pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

bool Have(const char* tool) { return RunShell(std::string("command -v ") + tool).status == 0; }

// `text` as one word for the shell.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ManualPage, RendersWithoutWarnings) {
  if (!Have("groff")) GTEST_SKIP() << "groff is not installed";
  const std::string page = std::string(KOLV_SOURCE_DIR) + "/doc/kolv.1";
  Ran ran = RunShell("groff -ww -z -man -Tutf8 '" + page + "'");
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.output, "");
  Ran text = RunShell("groff -man -Tutf8 -P-cbou '" + page + "'");
  for (const char* section : {"SYNOPSIS", "DESCRIPTION", "FILESPECS", "THE HOST AS DOS",
                              "SAFETY", "TRASH", "SECURITY", "THE RECORD", "EXIT STATUS", "LIMITS",
                              "ENVIRONMENT", "FILES", "CAVEATS", "BUGS", "EXAMPLES"})
    EXPECT_NE(text.output.find(section), std::string::npos) << section;
}

// The package made from this build into the directory `out`, with cpack
// run under `environment` (words for env(1)) and without a SOURCE_DATE_EPOCH
// of the caller's, so that the dates are the project's own. The
// package's path, or empty with `error` holding what cpack said.
std::string Pack(const std::string& out, const std::string& environment, std::string& error) {
  Ran packed = RunShell("env -u SOURCE_DATE_EPOCH " + environment + " cpack -G DEB --config '" +
                        std::string(KOLV_BUILD_DIR) + "/CPackConfig.cmake' -B '" + out + "'");
  Ran found = RunShell("ls '" + out + "'/kolv_*_amd64.deb");
  if (packed.status == 0 && found.status == 0) return found.output.substr(0, found.output.find('\n'));
  error = packed.output + found.output;
  return "";
}

// The package made from this build, installed with dpkg into a private root
// (the system is not touched), once per test process.
struct Package {
  std::string error;  // why there is none; empty when there is
  std::string deb;
  std::string root;
};

const Package& InstalledPackage() {
  static TempTree tree;
  static const Package package = [] {
    Package made;
    if (!Have("cpack") || !Have("dpkg")) {
      made.error = "cpack or dpkg is missing";
      return made;
    }
    made.root = tree.Path("root");
    tree.AddDirectory("out");
    tree.AddDirectory("root/var/lib/dpkg/updates");
    tree.AddDirectory("root/var/lib/dpkg/info");
    tree.AddFile("root/var/lib/dpkg/status");
    made.deb = Pack(tree.Path("out"), "", made.error);
    if (made.deb.empty()) return made;
    Ran installed = RunShell("dpkg --root='" + made.root + "' --force-not-root --force-depends "
                             "--log=/dev/null -i '" + made.deb + "'");
    if (installed.status != 0) made.error = installed.output;
    return made;
  }();
  return package;
}

// Skips the test when the tools are missing, fails it when the package could
// not be made or installed.
#define REQUIRE_PACKAGE()                                                              \
  const Package& package = InstalledPackage();                                         \
  if (package.error == "cpack or dpkg is missing") GTEST_SKIP() << package.error;      \
  ASSERT_EQ(package.error, "")

TEST(DebianPackage, InstallsAndRunsTheUsageScreenFromTheInstalledPath) {
  REQUIRE_PACKAGE();
  TempTree work;
  PtyProgram program(work.Root(), {"/H"}, 25, 80, package.root + "/usr/bin/kolv");
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& screen) {
    return screen.Text().find("Command line usage:") != std::string::npos;
  })) << program.Screen().Text();
  EXPECT_TRUE(program.Screen().TextAt(2, 6, "      Kolv - Quindle"));
  program.SendKeys("x");
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_TRUE(program.TerminalSettingsRestored());
}

// Every tag of every level, pedantic ones too. What may stand:
// hardening-no-fortify-functions, since the compiler checks every call of the
// program that fortify could check (the sizes are known), so no __*_chk
// function is left in the binary for lintian to find; that fortify is on is
// checked against the compile commands below.
TEST(DebianPackage, LintianFindsNoFault) {
  REQUIRE_PACKAGE();
  if (!Have("lintian")) GTEST_SKIP() << "lintian is not installed";
  Ran ran = RunShell("lintian --display-info --pedantic --display-experimental '" + package.deb + "'");
  const std::set<std::string> explained = {"hardening-no-fortify-functions"};
  for (const std::string& line : Lines(ran.output)) {
    if (line.size() < 3 || line[1] != ':' || line[2] != ' ') continue;  // lintian's own notes
    const std::size_t start = line.find(": ", line.find(": ") + 2) + 2;  // after "X: kolv: "
    const std::string tag = line.substr(start, line.find(' ', start) - start);
    EXPECT_TRUE(line[0] != 'E' && line[0] != 'W' && explained.count(tag) == 1) << line;
  }
  EXPECT_EQ(ran.status, 0) << ran.output;
}

// The gzip header of a Debian document: no file name, no time stamp.
bool PlainGzip(const std::string& bytes) {
  return bytes.size() > 10 && bytes.compare(0, 2, "\x1f\x8b") == 0 && (bytes[3] & 0x08) == 0 &&
         bytes.compare(4, 4, std::string(4, '\0')) == 0;
}

TEST(DebianPackage, HoldsTheFilesOfADebianPackage) {
  REQUIRE_PACKAGE();
  const std::string& root = package.root;
  for (const char* path : {"/usr/bin/kolv", "/usr/share/man/man1/kolv.1.gz",
                           "/usr/share/doc/kolv/copyright", "/usr/share/doc/kolv/changelog.gz",
                           "/usr/share/bash-completion/completions/kolv"})
    EXPECT_EQ(RunShell("test -f '" + root + path + "'").status, 0) << path;
  EXPECT_NE(RunShell("test -e '" + root + "/usr/share/man/man1/kolv.1'").status, 0);

  // The completion scripts, each where its shell looks for it.
  const std::string source = KOLV_SOURCE_DIR;
  const struct {
    const char* installed;
    const char* original;
  } scripts[] = {{"/usr/share/bash-completion/completions/kolv", "/completion/kolv.bash"},
                 {"/usr/share/zsh/vendor-completions/_kolv", "/completion/kolv.zsh"},
                 {"/usr/share/fish/vendor_completions.d/kolv.fish", "/completion/kolv.fish"}};
  for (const auto& script : scripts)
    EXPECT_EQ(FileBytes(root + script.installed), FileBytes(source + script.original)) << script.installed;

  // Manual and changelog: the sources, gzipped as Debian keeps them.
  const struct {
    const char* installed;
    const char* original;
  } gzipped[] = {{"/usr/share/man/man1/kolv.1.gz", "/doc/kolv.1"},
                 {"/usr/share/doc/kolv/changelog.gz", "/doc/changelog"}};
  for (const auto& file : gzipped) {
    EXPECT_TRUE(PlainGzip(FileBytes(root + file.installed))) << file.installed;
    Ran unpacked = RunShell("gzip -dc '" + root + file.installed + "'");
    EXPECT_EQ(unpacked.output, FileBytes(source + file.original)) << file.installed;
  }
  // The changelog's latest entry is the package's version.
  Ran version = RunShell("dpkg-deb -f '" + package.deb + "' Version");
  const std::string latest = "kolv (" + version.output.substr(0, version.output.find('\n')) + ") ";
  EXPECT_EQ(FileBytes(source + "/doc/changelog").rfind(latest, 0), 0u) << latest;

  // The copyright file in the machine-readable form, with the licence of LICENSE.
  const std::vector<std::string> copyright = Lines(FileBytes(root + "/usr/share/doc/kolv/copyright"));
  ASSERT_GT(copyright.size(), 8u);
  EXPECT_EQ(copyright[0], "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
  std::string licence;
  bool inLicence = false;
  for (const std::string& line : copyright) {
    if (inLicence) {
      EXPECT_EQ(line.rfind(' ', 0), 0u) << line;  // a continuation line
      licence += (line == " ." ? "" : line.substr(1)) + "\n";
    }
    if (line == "License: Expat") inLicence = true;
  }
  const std::string license = FileBytes(source + "/LICENSE");
  EXPECT_TRUE(Holds(license, licence) && Holds(licence, "Permission is hereby granted")) << licence;

  // The control fields a user and lintian read.
  Ran maintainer = RunShell("dpkg-deb -f '" + package.deb + "' Maintainer");
  EXPECT_EQ(maintainer.output, "Kolv developers <maintainers@kolv.dev>\n");
  Ran description = RunShell("dpkg-deb -f '" + package.deb + "' Description");
  EXPECT_GT(Lines(description.output).size(), 4u) << description.output;
}

// A time as the dates of a package are compared: UTC, to the second.
std::string UtcTime(std::time_t time) {
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// The time `date` reads from `text` (a number after '@', or a changelog's
// date), as UtcTime writes it.
std::string DateOf(const std::string& text) {
  Ran ran = RunShell("date -u -d " + Quoted(text) + " '+%Y-%m-%d %H:%M:%S'");
  return ran.status == 0 ? ran.output.substr(0, ran.output.find('\n')) : "no date: " + ran.output;
}

// Every date a package carries: each ar member's, and each entry's of its
// control and data tarballs (the gzipped documents carry none: see
// HoldsTheFilesOfADebianPackage).
std::set<std::string> PackageDates(const std::string& deb) {
  std::set<std::string> dates;
  const std::string bytes = FileBytes(deb);
  // "!<arch>\n", then each member: a 60-byte header (name 16, date 12, owner
  // 6, group 6, mode 8, size 10, end 2) and its data, padded to an even size.
  for (std::size_t at = 8; bytes.compare(0, 8, "!<arch>\n") == 0 && at + 60 <= bytes.size();) {
    dates.insert(UtcTime(static_cast<std::time_t>(std::stoll(bytes.substr(at + 16, 12)))));
    const std::size_t size = std::stoul(bytes.substr(at + 48, 10));
    at += 60 + size + size % 2;
  }
  for (const char* part : {"--ctrl-tarfile", "--fsys-tarfile"}) {
    Ran listed = RunShell("dpkg-deb " + std::string(part) + " " + Quoted(deb) +
                          " | TZ=UTC0 tar -tv --full-time -f -");
    for (const std::string& line : Lines(listed.output)) {
      std::istringstream fields(line);
      std::string mode, owner, size, day, time;
      fields >> mode >> owner >> size >> day >> time;
      dates.insert(day + " " + time);
    }
  }
  return dates;
}

// Packed again from the same build, the package is the same bytes: every
// date in it is the source's last commit's, never the time of packing.
TEST(DebianPackage, PackedAgainIsTheSameBytesDatedByTheLastCommit) {
  REQUIRE_PACKAGE();
  const std::string source = KOLV_SOURCE_DIR;
  Ran commit = RunShell("git -C " + Quoted(source) + " log -1 --format=%ct");
  if (commit.status != 0) GTEST_SKIP() << "the source is no git checkout: " << commit.output;
  const std::set<std::string> expected = {DateOf("@" + commit.output.substr(0, commit.output.find('\n')))};
  EXPECT_EQ(PackageDates(package.deb), expected);

  TempTree out;
  std::string error;
  const std::string again = Pack(out.Root(), "", error);
  ASSERT_NE(again, "") << error;
  EXPECT_TRUE(FileBytes(again) == FileBytes(package.deb)) << "packed twice, the packages differ";
}

// A tree without git (a source tarball) dates its package by the latest
// entry of its changelog.
TEST(DebianPackage, WithoutGitIsDatedByTheChangelog) {
  REQUIRE_PACKAGE();
  std::string trailer;
  for (const std::string& line : Lines(FileBytes(std::string(KOLV_SOURCE_DIR) + "/doc/changelog"))) {
    if (line.rfind(" -- ", 0) == 0 && line.find(">  ") != std::string::npos) {
      trailer = line.substr(line.find(">  ") + 3);
      break;
    }
  }
  ASSERT_NE(trailer, "");
  TempTree out;
  std::string error;
  const std::string deb = Pack(out.Root(), "GIT_DIR=/nonexistent", error);
  ASSERT_NE(deb, "") << error;
  EXPECT_EQ(PackageDates(deb), std::set<std::string>{DateOf(trailer)});
}

// The binary: stripped, position-independent, read-only relocations bound at
// start, stack protector, stack clash probes and control flow marks; and the
// program built with fortify where it is optimised, as dpkg-buildflags gives
// them.
TEST(DebianPackage, TheBinaryIsStrippedAndHardened) {
  REQUIRE_PACKAGE();
  if (!Have("readelf")) GTEST_SKIP() << "readelf is not installed";
  const std::string binary = Quoted(package.root + "/usr/bin/kolv");
  Ran sections = RunShell("readelf -SW " + binary);
  ASSERT_EQ(sections.status, 0) << sections.output;
  for (const char* section : {".symtab", ".strtab", ".debug_", ".comment"})
    EXPECT_FALSE(Holds(sections.output, section)) << section;
  if (!Have("dpkg-buildflags")) GTEST_SKIP() << "dpkg-buildflags is not installed";

  EXPECT_TRUE(Holds(RunShell("readelf -hW " + binary).output, "DYN (Position-Independent"));
  EXPECT_TRUE(Holds(RunShell("readelf -lW " + binary).output, "GNU_RELRO"));
  EXPECT_TRUE(Holds(RunShell("readelf -dW " + binary).output, "BIND_NOW"));
  EXPECT_TRUE(Holds(RunShell("readelf --dyn-syms -W " + binary).output, "__stack_chk_fail"));

  const std::string program = std::string(KOLV_SOURCE_DIR) + "/src/";
  int units = 0;
  std::string command;
  for (const std::string& line : Lines(FileBytes(std::string(KOLV_BUILD_DIR) + "/compile_commands.json"))) {
    if (Holds(line, "\"command\":")) command = line;
    if (!Holds(line, "\"file\": \"" + program)) continue;
    ++units;
    for (const char* flag : {" -fstack-protector-strong ", " -fstack-clash-protection ", " -fcf-protection "})
      EXPECT_TRUE(Holds(command, flag)) << flag << command;
    if (Holds(command, " -O2 ") || Holds(command, " -O3 ")) {
      EXPECT_TRUE(Holds(command, " -D_FORTIFY_SOURCE=")) << command;
    }
  }
  EXPECT_GT(units, 20);

  // The two in the code: the probe of each page of a large stack frame, and
  // an endbr64 at the entry of the program's functions (main, in the build's
  // binary, which has its symbols; the C runtime's start files bring some of
  // their own). hardening-check, from devscripts, reads neither: it looks
  // for the IBT and SHSTK note, which bookworm's start files lack, so the
  // linker leaves it out, and for another shape of the probe than gcc 12's.
  if (!Have("objdump")) GTEST_SKIP() << "objdump is not installed";
  Ran code = RunShell("objdump -d --no-show-raw-insn -M intel " + binary);
  EXPECT_TRUE(Holds(code.output, "\tor     QWORD PTR [rsp],0x0"));
  Ran main = RunShell("objdump -d --no-show-raw-insn -M intel --disassemble=main " +
                      Quoted(std::string(KOLV_BUILD_DIR) + "/kolv"));
  const std::size_t entry = main.output.find("<main>:\n");
  ASSERT_NE(entry, std::string::npos) << main.output;
  const std::string first = main.output.substr(entry, main.output.find('\n', main.output.find('\n', entry) + 1) - entry);
  EXPECT_TRUE(Holds(first, "\tendbr64")) << first;
}

struct CompletionCase {
  const char* label;
  const char* line;  // the command line up to the cursor
  const char* text;  // the end of it that readline completes
  std::vector<std::string> replies;
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.label; }

// The installed completion function called as bash calls it, in a directory
// holding sub/file.txt, Long File Name.text, readme.md, it's.txt, a$b.txt
// and !go.txt.
class InstalledCompletion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(InstalledCompletion, RepliesWithDosNamesQuotedForTheShell) {
  REQUIRE_PACKAGE();
  const CompletionCase& c = GetParam();
  TempTree work;
  for (const char* file :
       {"sub/file.txt", "Long File Name.text", "readme.md", "it's.txt", "a$b.txt", "!go.txt"})
    work.AddFile(file);
  TempTree scripts;
  scripts.AddFile("complete.sh",
                  "source \"$1\"\n"
                  "COMP_LINE=$2 COMP_POINT=${#2} COMP_WORDS=(kolv \"$3\") COMP_CWORD=1\n"
                  "_kolv kolv \"$3\" kolv\n"
                  "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
  Ran ran = RunShell("cd " + Quoted(work.Root()) + " && PATH=" + Quoted(package.root + "/usr/bin") +
                     ":$PATH bash --norc " + Quoted(scripts.Path("complete.sh")) + " " +
                     Quoted(package.root + "/usr/share/bash-completion/completions/kolv") + " " +
                     Quoted(c.line) + " " + Quoted(c.text));
  ASSERT_EQ(ran.status, 0) << ran.output;
  std::vector<std::string> replies = Lines(ran.output);
  if (replies == std::vector<std::string>{""}) replies.clear();  // printf of no reply
  EXPECT_EQ(replies, c.replies);
}

INSTANTIATE_TEST_SUITE_P(
    Words, InstalledCompletion,
    ::testing::Values(
        CompletionCase{"Switches", "kolv /", "/", {"/S", "/R", "/I", "/N", "/H"}},
        CompletionCase{"SwitchInLowerCase", "kolv /i", "/i", {"/I"}},
        // Outside quotes a name with a backslash or a shell character is quoted.
        CompletionCase{"Directory", "kolv SU", "SU", {"'SUB\\'"}},
        CompletionCase{"AfterASwitch", "kolv /S su", "su", {"'SUB\\'"}},
        CompletionCase{"InsideADirectory", "kolv 'SUB\\'F", "'SUB\\'F", {"'SUB\\FILE.TXT'"}},
        CompletionCase{"EscapedBackslash", "kolv sub\\\\f", "sub\\\\f", {"'sub\\FILE.TXT'"}},
        CompletionCase{"PlainName", "kolv lo", "lo", {"LONGFI~1.TEX"}},
        CompletionCase{"QuoteInAName", "kolv IT", "IT", {"'IT'\\''S.TXT'"}},
        CompletionCase{"DollarInAName", "kolv A", "A", {"'A$B.TXT'"}},
        // In an open quote readline keeps the quote and closes it itself.
        CompletionCase{"InSingleQuotes", "kolv 'SU", "SU", {"SUB\\"}},
        CompletionCase{"QuoteInSingleQuotes", "kolv 'IT", "IT", {"IT'\\''S.TXT"}},
        CompletionCase{"InDoubleQuotes", "kolv \"sub\\\\", "sub\\\\", {"sub\\\\FILE.TXT"}},
        CompletionCase{"DollarInDoubleQuotes", "kolv \"A", "A", {"A\\$B.TXT"}},
        // Readline puts the reply in place of the open quote it starts with.
        CompletionCase{"BangInDoubleQuotes", "kolv \"!", "!", {"\"\"'!'\"GO.TXT"}},
        CompletionCase{"BangInSingleQuotes", "kolv '!", "!", {"!GO.TXT"}},
        CompletionCase{"BangOutsideQuotes", "kolv !", "!", {"'!GO.TXT'"}},
        // After a drive readline completes from the colon on.
        CompletionCase{"AfterADrive", "kolv C:RE", "RE", {"README.MD"}},
        CompletionCase{"NothingMatches", "kolv X", "X", {}},
        CompletionCase{"HostPath", "kolv sub/", "sub/", {}}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.label); });

// TAB at an interactive bash with the installed script: a name that kolv
// then takes, and never a '/' path.
TEST(InstalledCompletion, TabAtAnInteractiveShellGivesANameKolvTakes) {
  REQUIRE_PACKAGE();
  if (!Have("bash")) GTEST_SKIP() << "bash is not installed";
  TempTree work;
  work.AddFile("sub/file.txt");
  work.AddFile("!go.txt");
  PtyLaunch launch;
  launch.workingDirectory = work.Root();
  launch.binary = "/bin/bash";
  launch.arguments = {"--norc", "--noprofile", "-i"};
  PtyProgram shell(launch);
  ASSERT_EQ(shell.StartError(), "");
  shell.SendKeys("unset HISTFILE; PS1='$ '; PATH=" + Quoted(package.root + "/usr/bin") + ":$PATH; . " +
                 Quoted(package.root + "/usr/share/bash-completion/completions/kolv") + "\r");
  // The row the line is typed on, as it stands with the cursor at its end.
  auto showsLine = [](const std::string& line) {
    return [line](const TerminalModel& screen) {
      const int row = screen.CursorRow();
      return (screen.RowText(row) + std::string(80, ' ')).compare(0, line.size(), line) == 0 &&
             screen.CursorColumn() == static_cast<int>(line.size());
    };
  };
  shell.SendKeys("kolv SU\t");
  // A directory: closed quote, no blank after it.
  EXPECT_TRUE(shell.WaitUntil(showsLine("$ kolv 'SUB\\'"))) << shell.Screen().Text();
  shell.SendKeys("F\t");
  EXPECT_TRUE(shell.WaitUntil(showsLine("$ kolv 'SUB\\FILE.TXT' "))) << shell.Screen().Text();
  shell.SendKeys("\r");
  EXPECT_TRUE(shell.WaitUntil([](const TerminalModel& screen) {
    return Shows(screen, "   FILE.TXT") && Shows(screen, "Delete these files? [Y/N]");
  })) << shell.Screen().Text();
  shell.SendKeys("n");
  EXPECT_TRUE(shell.WaitUntil(showsLine("$ "))) << shell.Screen().Text();
  EXPECT_TRUE(work.Exists("sub/file.txt"));
  // A '!' in an open double quote, with history expansion on: bash reads
  // the name back whole.
  shell.SendKeys("kolv \"!\t");
  EXPECT_TRUE(shell.WaitUntil(showsLine("$ kolv \"\"'!'\"GO.TXT\" "))) << shell.Screen().Text();
  shell.SendKeys("\r");
  EXPECT_TRUE(shell.WaitUntil([](const TerminalModel& screen) {
    return Shows(screen, "   !GO.TXT") && Shows(screen, "Delete these files? [Y/N]");
  })) << shell.Screen().Text();
  shell.SendKeys("n");
  EXPECT_TRUE(shell.WaitUntil(showsLine("$ "))) << shell.Screen().Text();
  EXPECT_TRUE(work.Exists("!go.txt"));
  shell.SendKeys("exit\r");
  ASSERT_TRUE(shell.WaitForExit());
  EXPECT_EQ(shell.ExitCode(), 0);
}

}  // namespace
}  // namespace kolv
