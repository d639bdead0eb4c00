// A signal that ends the run at each step of a removal through a private
// name: no unlisted file gone, none left under a private name, and the
// listed one gone with its record line or in place without it. Each run in
// a child the signal ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/breaks.h"
#include "platform/dos.h"
#include "platform/linux/host_record.h"
#include "removal_fixture.h"
#include "support/in_process.h"

namespace kolv {
namespace {

struct SignalCase {
  const char* name;
  bool trash;  // into the trash, the rename's flag refused
  RemovalStep step;
  bool swap;  // another file swapped in once the listed one is checked
  bool gone;  // where the listed file is once the signal has ended the run
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class RemovalSignalTest : public RemovalTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(RemovalSignalTest, EndsWithTheFileInPlaceOrGoneWithItsLine) {
  const SignalCase& c = GetParam();
  tree_.AddFile("a.bak", "listed");
  tree_.AddFile("other", "unlisted");
  const std::string record = tree_.Path("record");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static const SignalCase* theCase = nullptr;
    static const TempTree* tree = nullptr;
    theCase = &c;
    tree = &tree_;
    const int err = open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    SetTrash(c.trash);
    SwitchOffBreaks();
    FileServices& files = StartHostFiles({HostDrive{'D', tree_.Root(), ""}}, 'D');
    StartTestPlatform(1 << 20, "", &files, nullptr, nullptr, OpenHostRecord());
    SearchRecord rec{};
    if (files.FindFirst("D:\\*.BAK", FileMask, rec) != DosOk) _exit(3);
    RemovalSeam seam;
    seam.RefuseFlag = c.trash;
    seam.Step = [](RemovalStep step, const char*) {
      if (step == RemovalStep::Checked && theCase->swap)
        renameat2(AT_FDCWD, tree->Path("a.bak").c_str(), AT_FDCWD, tree->Path("other").c_str(), RENAME_EXCHANGE);
      if (step == theCase->step) raise(SIGTERM);
    };
    SetRemovalSeam(seam);
    const char name[] = "D:\\A.BAK";
    Erase(name, sizeof name);
    _exit(4);  // not reached: the signal ends the run
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const std::map<std::string, std::string> here = ByContent("");
  EXPECT_EQ(here.count("unlisted"), 1u);
  EXPECT_TRUE(PrivateNames("").empty());
  const std::string line = FileBytes(record);
  if (!c.gone) {
    EXPECT_EQ(here.count("listed"), 1u);
    EXPECT_EQ(line, "");
    EXPECT_TRUE(Listing("xdg/Trash/files").empty());
    EXPECT_TRUE(Listing("xdg/Trash/info").empty());
    return;
  }
  EXPECT_EQ(here.count("listed"), 0u);
  if (!c.trash) {
    EXPECT_EQ(line, "removed '" + tree_.Path("a.bak") + "'\n");
    return;
  }
  EXPECT_EQ(tree_.Contents("xdg/Trash/files/a.bak"), "listed");
  EXPECT_EQ(Listing("xdg/Trash/info"), std::set<std::string>{"a.bak.trashinfo"});
  EXPECT_EQ(line, "trashed '" + tree_.Path("a.bak") + "' to '" + tree_.Path("xdg/Trash/files/a.bak") + "'\n");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RemovalSignalTest,
    ::testing::Values(SignalCase{"EraseLooked", false, RemovalStep::Looked, false, false},
                      SignalCase{"EraseChecked", false, RemovalStep::Checked, false, false},
                      SignalCase{"EraseRenamed", false, RemovalStep::Renamed, false, false},
                      SignalCase{"EraseMismatched", false, RemovalStep::Mismatched, true, false},
                      SignalCase{"EraseVerified", false, RemovalStep::Verified, false, true},
                      SignalCase{"EraseUnlinked", false, RemovalStep::Unlinked, false, true},
                      SignalCase{"TrashLooked", true, RemovalStep::Looked, false, false},
                      SignalCase{"TrashChecked", true, RemovalStep::Checked, false, false},
                      SignalCase{"TrashRenamed", true, RemovalStep::Renamed, false, false},
                      SignalCase{"TrashMismatched", true, RemovalStep::Mismatched, true, false},
                      SignalCase{"TrashVerified", true, RemovalStep::Verified, false, false},
                      SignalCase{"TrashLinked", true, RemovalStep::Linked, false, true},
                      SignalCase{"TrashUnlinked", true, RemovalStep::Unlinked, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
