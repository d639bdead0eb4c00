// A signal that ends the run in the middle of a take: every file in place,
// or in the trash with its info and its record line; never an info without
// its file, never an empty one. Each run in a child the signal ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/breaks.h"
#include "platform/dos.h"
#include "platform/linux/files/trash_info.h"
#include "platform/linux/host_record.h"
#include "support/in_process.h"
#include "trash_fixture.h"

namespace kolv {
namespace {

// Forks a child that trashes one file and is struck by a signal at a chosen TrashStep, then judges
// from the parent what is left on disk. The child's seam raises the signal on reaching the step;
// what the seam needs is put in function-local statics before the fork, because a lambda without
// captures cannot carry it. The parent waits for the child before reading the tree, and insists
// that the expected signal ended it. SIGTERM runs expect the take finished or undone, while
// SIGKILL runs allow a leftover info as long as it is whole.
struct SignalCase {
  const char* name;
  TrashStep step;
  bool trashed;  // where the file is once the signal has ended the run
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class TrashSignalTest : public TrashTest, public ::testing::WithParamInterface<SignalCase> {};

TrashStep& StepToEndAt() {
  static TrashStep step = TrashStep::Created;
  return step;
}

TEST_P(TrashSignalTest, EndsWithTheFileInPlaceOrTrashedWithItsInfoAndLine) {
  const SignalCase& c = GetParam();
  tree_.AddFile("a.bak", "content");
  const std::string record = tree_.Path("record");
  StepToEndAt() = c.step;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int err = open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard error becomes the record file before OpenHostRecord runs, so the parent can read
    // the line back, and a stray message would fail the comparison.
    dup2(err, STDERR_FILENO);
    SwitchOffBreaks();
    FileServices& files = StartHostFiles({HostDrive{'D', tree_.Root(), ""}}, 'D');
    StartTestPlatform(1 << 20, "", &files, nullptr, nullptr, OpenHostRecord());
    SearchRecord rec{};
    // _exit runs no destructors or exit handlers, so the child's copy of the fixture cleans up
    // nothing the parent has still to read. Code 3 means the listing failed before any take.
    if (files.FindFirst("D:\\*.BAK", FileMask, rec) != DosOk) _exit(3);
    SetTrashSeam([](TrashStep step) {
      // raise returns only once a handler for the signal has returned, so the take does not move
      // on between the step and the signal.
      if (step == StepToEndAt()) raise(SIGTERM);
    });
    const char name[] = "D:\\A.BAK";
    Erase(name, sizeof name);
    _exit(4);  // not reached: the signal ends the run
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An _exit(3) or _exit(4) gives an exited status, not a signaled one, so a failed setup or a
  // signal that did not end the run fails here.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const std::set<std::string> infos = Listing("xdg/Trash/info");
  const std::string line = FileBytes(record);
  // The rename is the dividing line: before it the info must be gone again, after it the line must
  // be in the record although Erase never returned.
  if (c.trashed) {
    EXPECT_FALSE(tree_.Exists("a.bak"));
    EXPECT_EQ(tree_.Contents("xdg/Trash/files/a.bak"), "content");
    ASSERT_EQ(infos, std::set<std::string>{"a.bak.trashinfo"});
    EXPECT_NE(tree_.Contents("xdg/Trash/info/a.bak.trashinfo").find("DeletionDate="), std::string::npos);
    EXPECT_EQ(line, "trashed '" + tree_.Path("a.bak") + "' to '" + tree_.Path("xdg/Trash/files/a.bak") + "'\n");
  } else {
    EXPECT_EQ(tree_.Contents("a.bak"), "content");
    EXPECT_TRUE(infos.empty());
    EXPECT_TRUE(Listing("xdg/Trash/files").empty());
    EXPECT_EQ(line, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, TrashSignalTest,
                         ::testing::Values(SignalCase{"created", TrashStep::Created, false},
                                           SignalCase{"written", TrashStep::Written, false},
                                           SignalCase{"reserved", TrashStep::Reserved, false},
                                           SignalCase{"checked", TrashStep::Checked, false},
                                           SignalCase{"renamed", TrashStep::Renamed, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The child's take of D:\A.BAK, its seam `seam`, standard error to `record`.
void TakeInAChild(const std::string& root, const std::string& record, void (*seam)(TrashStep)) {
  const int err = open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(err, STDERR_FILENO);
  SwitchOffBreaks();
  FileServices& files = StartHostFiles({HostDrive{'D', root, ""}}, 'D');
  StartTestPlatform(1 << 20, "", &files, nullptr, nullptr, OpenHostRecord());
  SearchRecord rec{};
  if (files.FindFirst("D:\\*.BAK", FileMask, rec) != DosOk) _exit(3);
  SetTrashSeam(seam);
  const char name[] = "D:\\A.BAK";
  Erase(name, sizeof name);
  // Without a signal the ways out are _exit, so the child never runs on into the parent's checks
  // after the call.
  _exit(4);
}

// Points at the fixture's tree; after the fork the address is valid in the child too, whose copy
// names the same files on disk.
TempTree*& ChildTree() {
  static TempTree* tree = nullptr;
  return tree;
}

// A signal while a swapped-in file found in files/ is being put back: the
// handler puts it back, never over a new file at the name, and removes the
// info only once it is back.
class TrashUndoSignalTest : public TrashTest, public ::testing::WithParamInterface<bool> {};

bool& NewFileAtTheName() {
  static bool there = false;
  return there;
}

TEST_P(TrashUndoSignalTest, PutsTheSwappedFileBackOrLeavesItWithItsInfo) {
  tree_.AddFile("a.bak", "listed");
  tree_.AddFile("other", "swapped in");
  const std::string record = tree_.Path("record");
  ChildTree() = &tree_;
  NewFileAtTheName() = GetParam();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TakeInAChild(tree_.Root(), record, [](TrashStep step) {
      TempTree& tree = *ChildTree();
      // By now the take has checked the listed file, so its rename moves the swapped-in one
      // instead and the take has to undo it.
      if (step == TrashStep::Checked) {
        std::rename(tree.Path("a.bak").c_str(), tree.Path("aside").c_str());
        std::rename(tree.Path("other").c_str(), tree.Path("a.bak").c_str());
      }
      if (step == TrashStep::Renamed && NewFileAtTheName()) tree.AddFile("a.bak", "new");
      if (step == TrashStep::Undoing) raise(SIGTERM);
    });
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(tree_.Contents("aside"), "listed");
  // The listed file was not trashed, so there is no line, even where the swapped-in file stays in
  // the trash.
  EXPECT_EQ(FileBytes(record), "");
  // With the name taken, the swapped-in file stays in files/ and keeps its info, which a restore
  // needs; with the name free, both leave the trash.
  if (GetParam()) {
    EXPECT_EQ(tree_.Contents("a.bak"), "new");
    EXPECT_EQ(tree_.Contents("xdg/Trash/files/a.bak"), "swapped in");
    EXPECT_EQ(Listing("xdg/Trash/info"), std::set<std::string>{"a.bak.trashinfo"});
  } else {
    EXPECT_EQ(tree_.Contents("a.bak"), "swapped in");
    EXPECT_TRUE(Listing("xdg/Trash/files").empty());
    EXPECT_TRUE(Listing("xdg/Trash/info").empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Names, TrashUndoSignalTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "new_file_there" : "name_free"); });

// SIGKILL, which no handler sees, at each step of a take: an info is never
// empty or cut short, and the trash's own tools read every one.
class TrashKillTest : public TrashTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TrashKillTest, LeavesNoInfoEmptyOrCutShort) {
  const SignalCase& c = GetParam();
  tree_.AddFile("a.bak", "content");
  StepToEndAt() = c.step;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    TakeInAChild(tree_.Root(), tree_.Path("record"), [](TrashStep step) {
      if (step == StepToEndAt()) raise(SIGKILL);
    });
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::set<std::string> infos = Listing("xdg/Trash/info");
  // SIGKILL allows no clean-up, so an info may outlast a take that never renamed; the step fixes
  // only where the file is.
  EXPECT_EQ(tree_.Exists("xdg/Trash/files/a.bak"), c.trashed);
  EXPECT_EQ(tree_.Exists("a.bak"), !c.trashed);
  if (infos.empty()) return;
  ASSERT_EQ(infos, std::set<std::string>{"a.bak.trashinfo"});
  const std::string info = tree_.Contents("xdg/Trash/info/a.bak.trashinfo");
  const std::string head = "[Trash Info]\nPath=" + PercentEncoded(tree_.Path("a.bak")) + "\nDeletionDate=";
  EXPECT_EQ(info.substr(0, head.size()), head);
  // The date, such as 2023-11-14T22:13:20, is 19 bytes and the newline 1, so a cut anywhere
  // changes the size.
  EXPECT_EQ(info.size(), head.size() + 19 + 1) << info;
  // XDG_DATA_HOME points trash-list at this tree's trash; 2>&1 brings its parse errors and the
  // shell's own words into the text searched below.
  FILE* list = popen(("XDG_DATA_HOME='" + tree_.Path("xdg") + "' trash-list 2>&1").c_str(), "r");
  ASSERT_NE(list, nullptr);
  std::string listed;
  char block[4096];
  for (std::size_t got; (got = fread(block, 1, sizeof block, list)) > 0;) listed.append(block, got);
  if (pclose(list) != 0 && listed.find("not found") != std::string::npos) GTEST_SKIP() << "trash-cli is not installed";
  EXPECT_EQ(listed.find("Parse Error"), std::string::npos) << listed;
  EXPECT_NE(listed.find(tree_.Path("a.bak")), std::string::npos) << listed;
}

INSTANTIATE_TEST_SUITE_P(Steps, TrashKillTest,
                         ::testing::Values(SignalCase{"created", TrashStep::Created, false},
                                           SignalCase{"written", TrashStep::Written, false},
                                           SignalCase{"reserved", TrashStep::Reserved, false},
                                           SignalCase{"checked", TrashStep::Checked, false},
                                           SignalCase{"renamed", TrashStep::Renamed, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
