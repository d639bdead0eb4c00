// The built program on real trees under faults: entries changed between the
// question and the deletion, refusals, memory running out, signals in the
// middle of the deletion, input that ends, keys split over reads. Each
// scenario checks the files on disk afterwards and how the terminal is left.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/scoped_mount.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

constexpr char ListQuestion[] = "Delete these files? [Y/N] ";
// Bracketed paste off, SGR reset, the cursor shown.
constexpr char RestoreBytes[] = "\x1b[?2004l\x1b[0m\x1b[?25h";

std::function<bool(const TerminalModel&)> Showing(const std::string& text) {
  return [text](const TerminalModel& terminal) { return Shows(terminal, text); };
}

// The question of individual verification for a file, as the screen shows it.
std::string Question(const std::string& name) {
  return "   " + name + std::string(12 - name.size(), ' ') + " - Delete? [Y/N/Q] ";
}

PtyLaunch In(const TempTree& tree, std::vector<std::string> arguments,
               KeyInput input = KeyInput::Terminal) {
  PtyLaunch launch;
  launch.workingDirectory = tree.Root();
  launch.arguments = std::move(arguments);
  launch.input = input;
  return launch;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The terminal as the program found it: settings back, SGR reset and the
// cursor shown, the alternate screen left, and nothing after that but the
// closing lines.
void ExpectTerminalRestored(const PtyProgram& program) {
  EXPECT_TRUE(program.TerminalSettingsRestored());
  EXPECT_TRUE(program.RestoredThenClosingLines()) << program.Screen().Text();
  EXPECT_TRUE(program.Screen().CursorVisible());
}

// An ended run with a fatal report on the screen.
void ExpectFatal(PtyProgram& program, const std::string& report) {
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1) << program.Screen().Text();
  EXPECT_TRUE(Shows(program.Screen(), report)) << program.Screen().Text();
  EXPECT_TRUE(program.TerminalSettingsRestored());
  EXPECT_TRUE(program.Screen().CursorVisible());
}

// The report stands on the screen as console output of the work window: in
// its text colours (bright white on blue), and the terminal's cursor is left
// below the work window, at column 1 of row 21, as the alternate screen is left.
void ExpectReportInWorkWindow(const PtyProgram& program, const std::string& report) {
  const TerminalModel& screen = program.ScreenAsLeft();
  bool found = false;
  for (int row = 6; row <= 19 && !found; ++row) {
    const std::size_t at = screen.RowText(row).find(report);
    if (at == std::string::npos) continue;
    found = true;
    for (int column = static_cast<int>(at); column < static_cast<int>(at + report.size()); ++column)
      EXPECT_EQ(screen.Attr(row, column), 0x1F) << "row " << row << " column " << column;
  }
  EXPECT_TRUE(found) << report << "\n" << screen.Text();
  EXPECT_EQ(screen.CursorRow(), 21);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

void ExpectNormalEnd(PtyProgram& program) {
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0) << program.Screen().Text();
  ExpectTerminalRestored(program);
}

// ---- entries changed after the question ----

// Entries changed while the list waits for Y in ways that leave the run to
// end normally: what was changed is not what was confirmed and stays, the
// rest goes, and nothing is reported.
void Rename(const TempTree& tree, const std::string& from, const std::string& to) {
  ASSERT_EQ(std::rename(tree.Path(from).c_str(), tree.Path(to).c_str()), 0) << from;
}

struct ChangeCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path, contents
  std::vector<std::string> arguments;
  // Changes the tree; gives a note to print when the change could not be
  // made as meant (the test still checks what it leads to).
  std::string (*change)(TempTree& tree);
  // What must be left: path and contents; nullptr contents for gone.
  std::vector<std::pair<std::string, const char*>> left;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangedBeforeYes : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedBeforeYes, KeepsWhatChangedAndDeletesTheRest) {
  const ChangeCase& c = GetParam();
  TempTree tree;
  for (const auto& [path, contents] : c.files) tree.AddFile(path, contents);
  PtyProgram program(In(tree, c.arguments));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  std::string note = c.change(tree);
  program.SendKeys("y");
  ExpectNormalEnd(program);
  EXPECT_EQ(program.Output().find("Erase :"), std::string::npos);
  for (const auto& [path, contents] : c.left) {
    if (contents == nullptr) {
      EXPECT_FALSE(tree.Exists(path)) << path;
    } else {
      ASSERT_TRUE(tree.Exists(path)) << path << (note.empty() ? "" : ": " + note);
      EXPECT_EQ(tree.Contents(path), contents) << path;
    }
  }
  if (!note.empty()) std::cout << "note: " << note << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedBeforeYes,
    ::testing::Values(
        // Replaced by a new file of the same name, made before the old one
        // goes so that it cannot take over its inode.
        ChangeCase{"AReplacedFileIsKept",
                   {{"A.BAK", "a"}, {"B.BAK", "listed"}, {"C.BAK", "c"}},
                   {"*.BAK"},
                   [](TempTree& tree) {
                     tree.AddFile("B.NEW", "new");
                     Rename(tree, "B.NEW", "B.BAK");
                     return std::string();
                   },
                   {{"B.BAK", "new"}, {"A.BAK", nullptr}, {"C.BAK", nullptr}}},
        // A listed directory swapped for another real directory holding a
        // different file of the same name.
        ChangeCase{"ADirectorySwappedForAnotherKeepsItsFile",
                   {{"OLD/X.BAK", "listed"}, {"ZED/Z.BAK", "z"}},
                   {"*.BAK", "/S"},
                   [](TempTree& tree) {
                     tree.AddFile("OTHER/X.BAK", "other");
                     Rename(tree, "OLD", "MOVED");
                     Rename(tree, "OTHER", "OLD");
                     return std::string();
                   },
                   {{"OLD/X.BAK", "other"}, {"MOVED/X.BAK", "listed"}, {"ZED/Z.BAK", nullptr}}},
        // Gone before Y: its line is shown, nothing is reported, the rest go.
        ChangeCase{"AVanishedFilePassesSilently",
                   {{"A.BAK", ""}, {"B.BAK", ""}, {"C.BAK", ""}},
                   {"*.BAK"},
                   [](TempTree& tree) {
                     tree.Remove("B.BAK");
                     return std::string();
                   },
                   {{"A.BAK", nullptr}, {"B.BAK", nullptr}, {"C.BAK", nullptr}}},
        // Removed and made again under its name, on the very inode it had
        // (ext4 gives it at once): not the file that was listed, so it stays.
        ChangeCase{"AFileMadeAgainOnItsOwnInodeIsKept",
                   {{"A.BAK", "old"}, {"B.BAK", "b"}},
                   {"*.BAK"},
                   [](TempTree& tree) {
                     return tree.RecreateOnItsInode("A.BAK", "NEW")
                                ? std::string()
                                : std::string("the file system gave the new file another inode");
                   },
                   {{"A.BAK", "NEW"}, {"B.BAK", nullptr}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A listed directory swapped for a link to a directory outside the tree that
// holds the very same file (a hard link, so even the identity check would
// pass there): the link is not followed, nothing outside goes, and the run
// ends at that file with the report; the later files stay.
TEST(ChangedBeforeYesFatal, ADirectorySwappedForALinkLeadsNowhere) {
  TempTree outside;
  TempTree tree;
  tree.AddFile("A.BAK", "a");
  tree.AddFile("OLD/X.BAK", "x");
  tree.AddFile("ZED/Z.BAK", "z");
  outside.AddFile("Y.BAK", "y");
  ASSERT_EQ(link(tree.Path("OLD/X.BAK").c_str(), outside.Path("X.BAK").c_str()), 0);

  PtyProgram program(In(tree, {"*.BAK", "/S"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  ASSERT_EQ(std::rename(tree.Path("OLD").c_str(), tree.Path("MOVED").c_str()), 0);
  tree.AddSymlink("OLD", outside.Root());
  program.SendKeys("y");
  ExpectFatal(program, "Erase : path not found (");
  EXPECT_TRUE(Shows(program.Screen(), "\\OLD\\X.BAK)")) << program.Screen().Text();

  EXPECT_EQ(outside.Contents("X.BAK"), "x");
  EXPECT_EQ(outside.Contents("Y.BAK"), "y");
  EXPECT_EQ(tree.Contents("MOVED/X.BAK"), "x");
  EXPECT_FALSE(tree.Exists("A.BAK"));
  EXPECT_TRUE(tree.Exists("ZED/Z.BAK"));
}

// ---- mounts ----

// A directory of the same file system bound onto a subdirectory of the tree
// is a mount point: /S does not enter it, so nothing in it goes, even with /N.
TEST(Mounts, ABindMountInsideTheTreeIsNotEntered) {
  TempTree tree;
  tree.AddFile("precious/thesis.bak", "years of work");
  tree.AddFile("w/a.bak");
  tree.AddDirectory("w/sub");
  tree.AddFile("w/plain/p.bak");
  ScopedMount bind(BindOf{tree.Path("precious")}, tree.Path("w/sub"));
  if (!bind.Mounted()) GTEST_SKIP() << "cannot bind-mount here (needs root): " << bind.Error();
  PtyLaunch launch = In(tree, {"*.BAK", "/S", "/N"});
  launch.workingDirectory = tree.Path("w");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ExpectNormalEnd(program);
  EXPECT_TRUE(tree.Exists("precious/thesis.bak"));
  EXPECT_FALSE(tree.Exists("w/a.bak"));
  EXPECT_FALSE(tree.Exists("w/plain/p.bak"));
}

// ---- few file descriptors ----

// 232 files in a chain of 8 directories, each with files and a side
// directory of its own.
std::vector<std::string> DeepTree(TempTree& tree) {
  std::vector<std::string> files;
  std::string dir;
  for (int level = 0; level < 8; ++level) {
    dir += "D" + std::to_string(level) + "/";
    for (int i = 0; i < 20; ++i) files.push_back(dir + "F" + std::to_string(i) + ".BAK");
    for (int i = 0; i < 9; ++i) files.push_back(dir + "SIDE/S" + std::to_string(i) + ".BAK");
  }
  for (const std::string& file : files) tree.AddFile(file);
  tree.AddFile("D0/KEEP.TXT");
  return files;
}

class FewDescriptors : public ::testing::TestWithParam<int> {};

// With `ulimit -n` 8 or 6: every file is found and goes, or the run ends
// with the report and nothing goes; never a short list taken for the whole.
TEST_P(FewDescriptors, EveryFileIsFoundOrTheRunEndsWithTheReport) {
#if defined(__SANITIZE_ADDRESS__)
  if (GetParam() < 8)
    GTEST_SKIP() << "the sanitizers' runtime opens descriptors of its own (a pipe for each check of "
                    "a dynamic type) that so few do not leave";
#endif
  TempTree tree;
  std::vector<std::string> files = DeepTree(tree);
  PtyLaunch launch = In(tree, {"*.BAK", "/S", "/N"});
  launch.openFiles = static_cast<std::size_t>(GetParam());
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  std::size_t left = 0;
  for (const std::string& file : files) left += tree.Exists(file) ? 1 : 0;
  if (program.ExitCode() == 0) {
    EXPECT_EQ(left, 0u) << program.Screen().Text();
  } else {
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_TRUE(Shows(program.Screen(), " : too many open files")) << program.Screen().Text();
    EXPECT_EQ(left, files.size()) << program.Screen().Text();
  }
  EXPECT_TRUE(tree.Exists("D0/KEEP.TXT"));
  EXPECT_TRUE(program.TerminalSettingsRestored());
}

INSTANTIATE_TEST_SUITE_P(Limits, FewDescriptors, ::testing::Values(8, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "ulimit_n_" + std::to_string(info.param);
                         });

// Forty directories hold a match each, and the program may hold sixteen
// descriptors in all: the kept directories are opened again as they are
// needed, so the run still deletes exactly the files it listed.
TEST(FewDescriptors, BelowTheDirectoriesHoldingMatchesExactlyTheListedFilesGo) {
  TempTree tree;
  std::vector<std::string> listed;
  for (int d = 0; d < 40; ++d) {
    char dir[16];
    std::snprintf(dir, sizeof dir, "D%02d/S%d", d / 4, d % 4);
    tree.AddFile(std::string(dir) + "/OLD.BAK");
    tree.AddFile(std::string(dir) + "/KEEP.TXT");
    listed.push_back(std::string(dir) + "/OLD.BAK");
  }
  PtyLaunch launch = In(tree, {"*.BAK", "/S", "/N"});
  launch.openFiles = 16;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0) << program.Screen().Text();
  for (const std::string& file : listed) EXPECT_FALSE(tree.Exists(file)) << file;
  for (int d = 0; d < 40; ++d) {
    char keep[24];
    std::snprintf(keep, sizeof keep, "D%02d/S%d/KEEP.TXT", d / 4, d % 4);
    EXPECT_TRUE(tree.Exists(keep)) << keep;
  }
}

// ---- memory checked ----

// The walk and the deletion under valgrind's memcheck: no read of memory
// never written (a search record's bytes were once read that way), no
// invalid access.
TEST(Memcheck, AWalkAndItsDeletionTouchNoUninitialisedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "valgrind cannot run a sanitizer build";
#endif
  if (std::system("valgrind --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "valgrind is not installed (Debian package valgrind)";
  TempTree tree;
  for (const char* file : {"A.BAK", "ONE/B.BAK", "ONE/DEEP/C.BAK", "ONE/DEEP/ER/D.BAK", "TWO/E.BAK",
                           "TWO/X/F.BAK", "THREE/G.TXT"})
    tree.AddFile(file);
  TempTree logs;
  PtyLaunch launch = In(tree, {"*.BAK", "/S", "/N"});
  launch.runUnder = {"valgrind", "--tool=memcheck", "--error-exitcode=99",
                     "--log-file=" + logs.Path("memcheck.log")};
  // The heap pool takes half the address space there is; memcheck is slow to
  // map one the size of the machine's memory.
  launch.addressSpace = std::size_t{2} << 30;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0) << logs.Contents("memcheck.log");
  EXPECT_FALSE(tree.Exists("ONE/DEEP/ER/D.BAK"));
  EXPECT_FALSE(tree.Exists("TWO/X/F.BAK"));
  EXPECT_TRUE(tree.Exists("THREE/G.TXT"));
}

// ---- refusals ----

// A read-only file in the middle: the earlier file goes, the report names
// the refused one, the later one stays.
TEST(Refused, AReadOnlyFileEndsTheRunAndKeepsTheRest) {
  TempTree tree;
  tree.AddFile("A.BAK", "a");
  tree.AddFile("B.BAK", "b");
  tree.AddFile("C.BAK", "c");
  tree.MakeReadOnly("B.BAK");
  PtyProgram program(In(tree, {"*.BAK", "/N"}));
  ASSERT_EQ(program.StartError(), "");
  ExpectFatal(program, "Erase : access denied (");
  EXPECT_TRUE(Shows(program.Screen(), "\\B.BAK)")) << program.Screen().Text();
  ExpectReportInWorkWindow(program, "Erase : access denied (");
  // After the last frame the cursor goes below the work window, and the
  // terminal is put back.
  EXPECT_TRUE(EndsWith(program.BeforeLeavingAlternateScreen(), "\x1b[22;1H" + std::string(RestoreBytes)));
  EXPECT_FALSE(tree.Exists("A.BAK"));
  EXPECT_EQ(tree.Contents("B.BAK"), "b");
  EXPECT_EQ(tree.Contents("C.BAK"), "c");
}

// A read-only file in the middle of a long pass, with the walk read ahead:
// the pass stops exactly there. Every file before it is gone, it
// and every file after it are in place and unchanged.
TEST(Refused, InTheMiddleOfALongPassNoLaterFileIsTouched) {
  TempTree tree;
  std::vector<std::string> list;  // in the order of the list
  for (int d = 0; d < 8; ++d)
    for (int f = 0; f < 250; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "D%d/F%04d.BAK", d, f);
      tree.AddFile(name, name);
      list.push_back(name);
    }
  const std::size_t refused = 1000;
  tree.MakeReadOnly(list[refused]);
  PtyProgram program(In(tree, {"*.BAK", "/S", "/N"}));
  ASSERT_EQ(program.StartError(), "");
  ExpectFatal(program, "Erase : access denied (");
  EXPECT_TRUE(Shows(program.Screen(), "\\D4\\F0000.BAK)")) << program.Screen().Text();
  for (std::size_t i = 0; i < refused; ++i) ASSERT_FALSE(tree.Exists(list[i])) << list[i];
  for (std::size_t i = refused; i < list.size(); ++i) ASSERT_EQ(tree.Contents(list[i]), list[i]);
}

// Standard output redirected: the screen goes to the controlling terminal
// and the report alone, whole, to the file.
TEST(Refused, TheReportAloneGoesToARedirectedOutput) {
  TempTree out;
  TempTree tree;
  tree.AddFile("A.BAK", "a");
  tree.AddFile("B.BAK", "b");
  tree.MakeReadOnly("B.BAK");
  PtyLaunch launch = In(tree, {"*.BAK", "/N"});
  launch.outputFile = out.Path("report");
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  ExpectTerminalRestored(program);
  EXPECT_TRUE(Shows(program.ScreenAsLeft(), " Deleting ... ")) << program.ScreenAsLeft().Text();
  // The screen shows the report as well, where it would stand on it.
  ExpectReportInWorkWindow(program, "Erase : access denied (");
  const std::string report = out.Contents("report");
  EXPECT_EQ(report.rfind("Erase : access denied (C:\\", 0), 0u) << report;
  EXPECT_TRUE(EndsWith(report, "\\B.BAK)\n")) << report;
  EXPECT_EQ(report.find_first_of("\x1b\r\n"), report.size() - 1) << report;
  EXPECT_FALSE(tree.Exists("A.BAK"));
  EXPECT_EQ(tree.Contents("B.BAK"), "b");
}

// Standard output a pipe nobody reads (`kolv '*.BAK' | true`), the list
// answered Y and a read-only file refused: the write of the report fails
// like any other write instead of ending the process by SIGPIPE, the report
// stands on the screen, the terminal is put back and the exit code is 1.
TEST(Refused, TheReportToAClosedPipeIsNoSignal) {
  TempTree tree;
  tree.AddFile("A.BAK", "a");
  tree.AddFile("B.BAK", "b");
  tree.MakeReadOnly("B.BAK");
  PtyLaunch launch = In(tree, {"*.BAK"});
  launch.outputClosedPipe = true;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  program.SendKeys("y");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.TermSignal(), 0);
  EXPECT_EQ(program.ExitCode(), 1);
  ExpectTerminalRestored(program);
  ExpectReportInWorkWindow(program, "Erase : access denied (");
  EXPECT_FALSE(tree.Exists("A.BAK"));
  EXPECT_EQ(tree.Contents("B.BAK"), "b");
}

// A directory the user may not write, as an unprivileged user (root may
// remove entries anywhere): the files before it go, its file and those after
// it stay.
TEST(Refused, ADirectoryTheUserMayNotWrite) {
  TempTree tree;
  tree.AddFile("AOPEN/A.BAK", "a");
  tree.AddFile("LOCKED/L.BAK", "l");
  tree.AddFile("ZOPEN/Z.BAK", "z");
  ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
  const bool root = geteuid() == 0;
  if (root) {
    for (const char* mine : {"AOPEN", "AOPEN/A.BAK", "ZOPEN", "ZOPEN/Z.BAK"})
      ASSERT_EQ(lchown(tree.Path(mine).c_str(), UnprivilegedId, UnprivilegedId), 0) << mine;
  } else {
    tree.MakeReadOnly("LOCKED");
  }
  PtyLaunch launch = In(tree, {"*.BAK", "/S", "/N"});
  launch.unprivileged = root;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ExpectFatal(program, "Erase : access denied (");
  EXPECT_TRUE(Shows(program.Screen(), "\\LOCKED\\L.BAK)")) << program.Screen().Text();
  EXPECT_FALSE(tree.Exists("AOPEN/A.BAK"));
  EXPECT_EQ(tree.Contents("LOCKED/L.BAK"), "l");
  EXPECT_EQ(tree.Contents("ZOPEN/Z.BAK"), "z");
}

// ---- memory ----

enum class LimitedRun { Fits, Overflow, Crashed, NoStart };

// The search of a large tree in an address space of `megabytes`, declined
// through the end of input: what became of it.
LimitedRun RunLimited(const TempTree& tree, std::size_t megabytes) {
  PtyLaunch launch = In(tree, {"*.BAK", "/S"}, KeyInput::DevNull);
  launch.addressSpace = megabytes << 20;
  PtyProgram program(launch);
  if (!program.StartError().empty()) return LimitedRun::NoStart;
  if (!program.WaitForExit()) return LimitedRun::Crashed;
  if (program.ExitCode() == 0) return LimitedRun::Fits;
  if (program.ExitCode() == 1 && Shows(program.Screen(), "Storage, Fatal error : Heap overflow") &&
      program.TerminalSettingsRestored())
    return LimitedRun::Overflow;
  // Too little even to load the program and draw its screen.
  if (!Shows(program.Screen(), "Kolv - Quindle")) return LimitedRun::NoStart;
  return LimitedRun::Crashed;
}

// Memory runs out during the search: the report, exit code 1, nothing
// deleted even with /N. Which limits are too small depends on the build and
// is not even one band (the heap pool takes what the address space has left,
// in halves, and the directory tables get the rest), so the limits are
// stepped down from one that fits to one where the program cannot start:
// every run on the way fits or ends with the report, never with a crash.
TEST(Memory, ExhaustedDuringTheSearchDeletesNothing) {
  TempTree tree;
  for (int d = 0; d < 100; ++d) {
    char directory[16];
    std::snprintf(directory, sizeof directory, "D%03d", d);
    tree.AddDirectory(directory);
    for (int f = 0; f < 100; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "%s/F%03d.BAK", directory, f);
      tree.AddFile(name);
    }
  }
  if (RunLimited(tree, 64) != LimitedRun::Fits)
    GTEST_SKIP() << "this build does not run in a limited address space (a sanitizer build?)";

  std::vector<std::size_t> overflowing;
  bool started = true;
  for (std::size_t megabytes = 48; megabytes >= 2 && started; megabytes -= 1) {
    switch (RunLimited(tree, megabytes)) {
      case LimitedRun::Fits:
        break;
      case LimitedRun::Overflow:
        overflowing.push_back(megabytes);
        break;
      case LimitedRun::Crashed:
        ADD_FAILURE() << "with " << megabytes << " MB the run did not end with the report";
        break;
      case LimitedRun::NoStart:
        started = false;
        break;
    }
  }
  ASSERT_FALSE(overflowing.empty()) << "no limit made the heap overflow";
  EXPECT_TRUE(tree.Exists("D000/F000.BAK"));

  // The largest limit that overflowed, now with deletion due at once: the
  // search is the same, so it runs out as before.
  PtyLaunch launch = In(tree, {"*.BAK", "/S", "/N"});
  launch.addressSpace = overflowing.front() << 20;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ExpectFatal(program, "Storage, Fatal error : Heap overflow");
  EXPECT_TRUE(Shows(program.ScreenAsLeft(), " Searching for ")) << program.ScreenAsLeft().Text();
  EXPECT_FALSE(Shows(program.ScreenAsLeft(), " Deleting ... ")) << program.ScreenAsLeft().Text();
  for (int d = 0; d < 100; d += 33)
    for (int f = 0; f < 100; f += 33) {
      char name[32];
      std::snprintf(name, sizeof name, "D%03d/F%03d.BAK", d, f);
      EXPECT_TRUE(tree.Exists(name)) << name;
    }
}

// ---- signals during the deletion ----

class EndSignal : public ::testing::TestWithParam<int> {};

// At a question of individual verification, after two files were answered Y
// and one N: the run ends by the signal, the terminal is as it was, and
// exactly the files answered Y are gone, each shown with its Y.
TEST_P(EndSignal, AtAQuestionOnlyTheConfirmedFilesAreGone) {
  const std::vector<std::string> names = {"A.BAK", "B.BAK", "C.BAK", "D.BAK", "E.BAK"};
  TempTree tree;
  for (const std::string& name : names) tree.AddFile(name, name);
  PtyProgram program(In(tree, {"*.BAK", "/I"}));
  ASSERT_EQ(program.StartError(), "");
  const std::string answers = "yyn";
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_TRUE(program.WaitUntil(Showing(Question(names[i])))) << program.Screen().Text();
    program.SendKeys(std::string(1, answers[i]));
  }
  ASSERT_TRUE(program.WaitUntil(Showing(Question(names[3])))) << program.Screen().Text();
  program.Signal(GetParam());
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();

  EXPECT_EQ(program.TermSignal(), GetParam());
  ExpectTerminalRestored(program);
  const TerminalModel& screen = program.ScreenAsLeft();
  EXPECT_TRUE(Shows(screen, Question("A.BAK") + "Y")) << screen.Text();
  EXPECT_TRUE(Shows(screen, Question("B.BAK") + "Y")) << screen.Text();
  EXPECT_TRUE(Shows(screen, Question("C.BAK") + "N")) << screen.Text();
  EXPECT_FALSE(Shows(screen, Question("D.BAK") + "Y")) << screen.Text();
  EXPECT_FALSE(Shows(screen, Question("E.BAK"))) << screen.Text();
  EXPECT_FALSE(tree.Exists("A.BAK"));
  EXPECT_FALSE(tree.Exists("B.BAK"));
  for (const char* kept : {"C.BAK", "D.BAK", "E.BAK"}) EXPECT_EQ(tree.Contents(kept), kept);
}

// In the middle of a long pass without questions: the program is stopped
// once the pass shows, signalled, and let go, so the signal lands wherever
// the pass stood. The files gone are exactly those before some point of the
// list, the lines on the screen end at that point, and the terminal is as it
// was.
TEST_P(EndSignal, InTheMiddleOfTheDeletionPass) {
  constexpr int Directories = 40;
  constexpr int Files = 250;
  TempTree tree;
  std::vector<std::string> list;  // in the order of the list
  for (int d = 0; d < Directories; ++d) {
    for (int f = 0; f < Files; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "D%03d/F%04d.BAK", d, f);
      tree.AddFile(name);
      list.push_back(name);
    }
  }
  PtyProgram program(In(tree, {"*.BAK", "/S", "/N"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(" Deleting ... "))) << program.Screen().Text();
  program.Signal(SIGSTOP);
  program.Signal(GetParam());
  program.Signal(SIGCONT);
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();

  ASSERT_EQ(program.TermSignal(), GetParam()) << "the pass was over before the signal";
  ExpectTerminalRestored(program);

  std::size_t gone = 0;
  while (gone < list.size() && !tree.Exists(list[gone])) ++gone;
  EXPECT_GT(gone, 0u);
  EXPECT_LT(gone, list.size());
  for (std::size_t i = gone; i < list.size(); ++i) ASSERT_TRUE(tree.Exists(list[i])) << list[i];

  // The last file line on the screen is the file the pass stood at: the
  // last one gone, or the first one kept when the signal came before its
  // erase. No file went without its line.
  const TerminalModel& screen = program.ScreenAsLeft();
  std::string last;
  for (int row = 19; row >= 6 && last.empty(); --row) {
    const std::string text = screen.RowText(row);
    const std::size_t at = text.find("   F");
    if (at != std::string::npos) last = text.substr(at + 3, 9);
  }
  const auto name = [&list](std::size_t i) { return list[i].substr(5); };
  EXPECT_TRUE(last == name(gone - 1) || last == name(gone))
      << "last line shown " << last << ", first file kept " << list[gone] << "\n"
      << screen.Text();
}

struct SignalName {
  int signal;
  const char* name;
};

constexpr SignalName SignalNames[] = {
    {SIGTERM, "Term"}, {SIGHUP, "Hangup"}, {SIGUSR1, "User1"}, {SIGUSR2, "User2"},
    {SIGALRM, "Alarm"}, {SIGVTALRM, "VirtualAlarm"}, {SIGPROF, "Profile"},
    {SIGXCPU, "CpuLimit"}, {SIGXFSZ, "FileSizeLimit"}, {SIGSEGV, "Segfault"},
    {SIGABRT, "Abort"}};

std::string NameOf(const ::testing::TestParamInfo<int>& info) {
  for (const SignalName& known : SignalNames)
    if (known.signal == info.param) return known.name;
  return std::to_string(info.param);
}

// Every signal whose default action ends the process, from outside or as a
// fault would raise it: each ends the run by itself, so the shell sees the
// true cause, with the terminal put back first.
INSTANTIATE_TEST_SUITE_P(Signals, EndSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                           SIGPROF, SIGXCPU, SIGXFSZ),
                         NameOf);

class FaultSignal : public ::testing::TestWithParam<int> {};

// A fault's signal at a prompt: the terminal is put back (settings, SGR,
// cursor) and the process ends by that signal.
TEST_P(FaultSignal, AtThePromptRestoresTheTerminal) {
  TempTree tree;
  tree.AddFile("A.BAK", "a");
  PtyProgram program(In(tree, {"*.BAK"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  program.Signal(GetParam());
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.TermSignal(), GetParam());
  ExpectTerminalRestored(program);
  EXPECT_EQ(tree.Contents("A.BAK"), "a");
}

INSTANTIATE_TEST_SUITE_P(Signals, FaultSignal, ::testing::Values(SIGSEGV, SIGABRT), NameOf);

// The terminal stops taking output (Ctrl-S) and the program's next frame
// waits for it: SIGTERM still ends the run at once, without Ctrl-Q, with the
// terminal settings put back, and no file beyond those answered goes.
TEST(StoppedOutput, SigtermEndsARunWaitingToDraw) {
  TempTree tree;
  for (const char* name : {"A.BAK", "B.BAK", "C.BAK"}) tree.AddFile(name, name);
  PtyProgram program(In(tree, {"*.BAK", "/I"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(Question("A.BAK")))) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  ASSERT_TRUE(program.StopOutput());
  // The answer is taken; showing it and the next question has to wait.
  program.SendKeys("n");
  ASSERT_TRUE(program.WaitUntilAsleepAfterInput());
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForExit()) << "SIGTERM held off while the output waits";
  EXPECT_EQ(program.TermSignal(), SIGTERM);
  EXPECT_TRUE(program.TerminalSettingsRestored());
  for (const char* kept : {"A.BAK", "B.BAK", "C.BAK"}) EXPECT_EQ(tree.Contents(kept), kept);
}

// ---- input that ends ----

struct EndedInput {
  const char* label;
  KeyInput input;
  const char* keys;  // what the pipe holds before its end
  std::vector<std::string> arguments;
  int files;         // *.BAK files in the tree
  const char* shown; // a text the screen showed before the end
};

void PrintTo(const EndedInput& param, std::ostream* out) { *out << param.label; }

class InputEnds : public ::testing::TestWithParam<EndedInput> {};

// Whatever prompt the input ends at, nothing is deleted, the run ends
// normally, and it does not spin: it takes little CPU time.
TEST_P(InputEnds, NothingIsDeletedAndTheRunEnds) {
  const EndedInput& param = GetParam();
  TempTree tree;
  const std::vector<std::string> names = tree.AddNumberedFiles(param.files, "F%03d.BAK", "keep");
  PtyLaunch launch = In(tree, param.arguments, param.input);
  launch.pipedKeys = param.keys;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  program.Watch(param.shown);
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0) << program.Screen().Text();
  EXPECT_TRUE(program.TerminalSettingsRestored());
  EXPECT_TRUE(program.RestoredThenClosingLines());
  EXPECT_LT(program.CpuSeconds(), 1.0);
  EXPECT_TRUE(program.Showed(param.shown)) << param.shown;
  for (const std::string& name : names) EXPECT_EQ(tree.Contents(name), "keep") << name;
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, InputEnds,
    ::testing::Values(
        EndedInput{"DevNullAtTheList", KeyInput::DevNull, "", {"*.BAK"}, 3, "Delete these files"},
        EndedInput{"DevNullAtTheFirstQuestion", KeyInput::DevNull, "", {"*.BAK", "/I"}, 3,
                   "Delete? [Y/N/Q]"},
        EndedInput{"DevNullWhenNothingIsFound", KeyInput::DevNull, "", {"*.XYZ"}, 3,
                   "No files found"},
        EndedInput{"DevNullAtTheUsageScreen", KeyInput::DevNull, "", {}, 0, "Command line usage"},
        // The first descriptor the program opens (a directory) may become
        // its standard input.
        EndedInput{"ClosedAtTheList", KeyInput::Closed, "", {"*.BAK", "/S"}, 3,
                   "Delete these files"},
        EndedInput{"ClosedAtTheFirstQuestion", KeyInput::Closed, "", {"*.BAK", "/I"}, 3,
                   "Delete? [Y/N/Q]"},
        EndedInput{"PipeEndsBeforeTheList", KeyInput::Pipe, "", {"*.BAK"}, 3,
                   "Delete these files"},
        EndedInput{"PipeEndsInThePagedList", KeyInput::Pipe, "x", {"*.BAK"}, 40,
                   "More ... Press any key"},
        EndedInput{"PipeEndsWithPauseKeysOnly", KeyInput::Pipe, "\r\r\r", {"*.BAK"}, 40,
                   "More ... Press any key"},
        EndedInput{"PipeEndsAfterNoAnswers", KeyInput::Pipe, "nn", {"*.BAK", "/I"}, 4,
                   "Delete? [Y/N/Q]"},
        EndedInput{"PipeEndsAfterIgnoredKeys", KeyInput::Pipe, "xz\x1b[6~", {"*.BAK", "/I"}, 2,
                   "Delete? [Y/N/Q]"}),
    [](const ::testing::TestParamInfo<EndedInput>& info) { return std::string(info.param.label); });

// Keys from a pipe are answers as they stand, and its end is Q: the file
// answered Y goes, the one asked for at the end stays.
TEST(InputEndsAfterAnswers, TheAnswersGivenCountAndTheRestStays) {
  TempTree tree;
  tree.AddFile("A.BAK", "a");
  tree.AddFile("B.BAK", "b");
  tree.AddFile("C.BAK", "c");
  PtyLaunch launch = In(tree, {"*.BAK", "/I"}, KeyInput::Pipe);
  launch.pipedKeys = "yn";
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ExpectNormalEnd(program);
  EXPECT_FALSE(tree.Exists("A.BAK"));
  EXPECT_EQ(tree.Contents("B.BAK"), "b");
  EXPECT_EQ(tree.Contents("C.BAK"), "c");
  EXPECT_LT(program.CpuSeconds(), 1.0);
}

// ---- keys split over reads ----

struct SplitKeys {
  const char* label;
  const char* first;   // ends the first read of 64 bytes
  const char* second;  // the rest of the sequence
};

void PrintTo(const SplitKeys& param, std::ostream* out) { *out << param.label; }

class SplitSequence : public ::testing::TestWithParam<SplitKeys> {};

// A key sequence whose end could be taken for an answer on its own (Q, y or
// n), cut at the end of one read: it stays one keystroke and answers
// nothing, and the answer after it in the same question goes to its file.
TEST_P(SplitSequence, IsOneKeystrokeAndNoAnswer) {
  TempTree tree;
  tree.AddFile("A.BAK", "a");
  tree.AddFile("B.BAK", "b");
  PtyProgram program(In(tree, {"*.BAK", "/I"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(Question("A.BAK")))) << program.Screen().Text();
  // Ignored keys fill the first read so that it ends inside the sequence.
  const std::string first = GetParam().first;
  std::string keys(64 - first.size(), 'x');
  keys += first;
  keys += GetParam().second;
  keys += "y";
  program.SendKeys(keys);
  ASSERT_TRUE(program.WaitUntil(Showing(Question("B.BAK")))) << program.Screen().Text();
  program.SendKeys("n");
  ExpectNormalEnd(program);
  EXPECT_FALSE(tree.Exists("A.BAK"));
  EXPECT_EQ(tree.Contents("B.BAK"), "b");
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SplitSequence,
    ::testing::Values(SplitKeys{"Ss3F2EndingInQ", "\x1bO", "Q"},
                      SplitKeys{"CsiModifiedF2EndingInQ", "\x1b[1;", "2Q"},
                      SplitKeys{"PrivateCsiEndingInY", "\x1b[?", "2y"},
                      SplitKeys{"UnknownCsiEndingInN", "\x1b[1;5", "n"},
                      SplitKeys{"EscapeAloneAtTheEnd", "\x1b", "[6~"}),
    [](const ::testing::TestParamInfo<SplitKeys>& info) { return std::string(info.param.label); });

// Keys typed on the screen's terminal while the answers come from a pipe
// are never read: dropped at the end, so that none of them reaches the
// shell as a command, whether the run ends normally or by a signal.
TEST(TypedOnTheTerminal, NothingReachesTheShell) {
  for (const int signal : {0, SIGTERM}) {
    TempTree tree;
    tree.AddFile("A.BAK", "keep");
    PtyLaunch launch = In(tree, {"*.BAK"}, KeyInput::Pipe);
    launch.pipeStaysOpen = true;
    PtyProgram program(launch);
    ASSERT_EQ(program.StartError(), "");
    ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
    program.TypeAhead("rm -rf ~\r");
    if (signal != 0) {
      ASSERT_TRUE(program.WaitUntilWaitingForInput());
      program.Signal(signal);
    } else {
      program.EndPipe();
    }
    ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
    EXPECT_EQ(program.TermSignal(), signal);
    EXPECT_TRUE(program.TerminalSettingsRestored());
    EXPECT_EQ(program.UnreadInput(), 0u) << "signal " << signal;
    EXPECT_EQ(tree.Contents("A.BAK"), "keep");
  }
}

// ---- terminals smaller than the screen ----

struct SmallTerminal {
  const char* name;
  int rows, columns;
};

void PrintTo(const SmallTerminal& param, std::ostream* out) { *out << param.name; }

class SmallTerminalRun : public ::testing::TestWithParam<SmallTerminal> {};

// A terminal smaller than the screen that holds the work window's inside
// shows all of it at every wait: the first page of a list of 20 files with
// its directory row and first file at its pause, the last page with the
// question and the cursor after it; the N typed there keeps the files.
TEST_P(SmallTerminalRun, EveryWaitShowsWhatItAsksAbout) {
  TempTree tree;
  const std::vector<std::string> names = tree.AddNumberedFiles(20, "F%03d.BAK", "keep");
  PtyLaunch launch = In(tree, {"*.BAK"});
  launch.rows = GetParam().rows;
  launch.columns = GetParam().columns;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing("More ... Press any key"))) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_TRUE(Shows(program.Screen(), ":\\")) << "the directory row\n" << program.Screen().Text();
  EXPECT_TRUE(Shows(program.Screen(), "   F000.BAK")) << "its first file\n" << program.Screen().Text();
  program.SendKeys(" ");
  // Without the blank after it: the row's text ends there on a narrow terminal.
  ASSERT_TRUE(program.WaitUntil(Showing("Delete these files? [Y/N]"))) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  const TerminalModel& screen = program.Screen();
  const int length = static_cast<int>(sizeof ListQuestion - 1);
  EXPECT_TRUE(screen.CursorVisible());
  ASSERT_GE(screen.CursorColumn(), length) << screen.Text();
  EXPECT_TRUE(screen.TextAt(screen.CursorRow(), screen.CursorColumn() - length, ListQuestion))
      << screen.Text();
  EXPECT_TRUE(Shows(screen, "   F019.BAK")) << "the end of the list above it\n" << screen.Text();
  program.SendKeys("n");
  ExpectNormalEnd(program);
  for (const std::string& name : names) EXPECT_EQ(tree.Contents(name), "keep") << name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminalRun,
                         ::testing::Values(SmallTerminal{"Rows14", 14, 80},
                                           SmallTerminal{"Smallest", 14, 69},
                                           SmallTerminal{"Columns71Rows16", 16, 71},
                                           SmallTerminal{"Rows24", 24, 80},
                                           SmallTerminal{"Columns70Rows25", 25, 70}),
                         [](const ::testing::TestParamInfo<SmallTerminal>& info) {
                           return std::string(info.param.name);
                         });

class TooSmallTerminal : public ::testing::TestWithParam<SmallTerminal> {};

// A terminal that cannot show the work window's inside is refused before
// anything is drawn or searched, with a line on standard error that says so.
TEST_P(TooSmallTerminal, IsRefusedAtStart) {
  TempTree tree;
  const std::vector<std::string> names = tree.AddNumberedFiles(3, "F%03d.BAK", "keep");
  PtyLaunch launch = In(tree, {"*.BAK", "/N"});
  launch.rows = GetParam().rows;
  launch.columns = GetParam().columns;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 1);
  EXPECT_EQ(program.Output(), "kolv: this terminal is too small for the screen (" +
                                  std::to_string(GetParam().columns) + "x" +
                                  std::to_string(GetParam().rows) + "; it needs 69x14)\r\n");
  EXPECT_TRUE(program.TerminalSettingsRestored());
  for (const std::string& name : names) EXPECT_EQ(tree.Contents(name), "keep") << name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmallTerminal,
                         ::testing::Values(SmallTerminal{"Pane60x10", 10, 60},
                                           SmallTerminal{"Rows13", 13, 80},
                                           SmallTerminal{"Columns68", 25, 68},
                                           SmallTerminal{"Rows12", 12, 80}),
                         [](const ::testing::TestParamInfo<SmallTerminal>& info) {
                           return std::string(info.param.name);
                         });

// Made too small during the question: the view follows the cursor, and a
// key typed then answers nothing; back to a size that shows the question
// whole, the screen is drawn again and the next key answers.
TEST(SmallTerminalResize, AKeyWhileTheQuestionIsNotWholeInViewAnswersNothing) {
  TempTree tree;
  const std::vector<std::string> names = tree.AddNumberedFiles(3, "F%03d.BAK", "keep");
  PtyProgram program(In(tree, {"*.BAK"}));
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil(Showing(ListQuestion))) << program.Screen().Text();
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  program.Resize(10, 40);
  // The cursor waits after the question in column 32 of screen row 11: the
  // view of 10 rows follows it, screen rows 2 to 11.
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) {
    return t.CursorVisible() && t.CursorRow() == 9 && t.CursorColumn() == 32 &&
           t.TextAt(9, 6, ListQuestion);
  })) << program.Screen().Text();
  program.SendKeys("y");
  ASSERT_TRUE(program.WaitUntilWaitingForInput());
  EXPECT_FALSE(program.Exited());
  for (const std::string& name : names) EXPECT_EQ(tree.Contents(name), "keep") << name;
  program.Resize(25, 80);
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) {
    return t.TextAt(2, 5, "│      Kolv - Quindle") && t.TextAt(11, 6, ListQuestion);
  })) << program.Screen().Text();
  program.SendKeys("y");
  ExpectNormalEnd(program);
  for (const std::string& name : names) EXPECT_FALSE(tree.Exists(name)) << name;
}

}  // namespace
}  // namespace kolv
