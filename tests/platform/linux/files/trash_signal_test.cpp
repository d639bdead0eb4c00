// A signal that ends the run in the middle of a take: every file in place,
// or in the trash with its info and its record line; never an info without
// its file, never an empty one. Each run in a child the signal ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/breaks.h"
#include "platform/dos.h"
#include "platform/linux/host_record.h"
#include "support/in_process.h"
#include "trash_fixture.h"

namespace kolv {
namespace {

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
    dup2(err, STDERR_FILENO);
    SwitchOffBreaks();
    FileServices& files = StartHostFiles({HostDrive{'D', tree_.Root(), ""}}, 'D');
    StartTestPlatform(1 << 20, "", &files, nullptr, nullptr, OpenHostRecord());
    SearchRecord rec{};
    if (files.FindFirst("D:\\*.BAK", FileMask, rec) != DosOk) _exit(3);
    SetTrashSeam([](TrashStep step) {
      if (step == StepToEndAt()) raise(SIGTERM);
    });
    const char name[] = "D:\\A.BAK";
    Erase(name, sizeof name);
    _exit(4);  // not reached: the signal ends the run
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const std::set<std::string> infos = Listing("xdg/Trash/info");
  const std::string line = FileBytes(record);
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
                                           SignalCase{"renamed", TrashStep::Renamed, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
