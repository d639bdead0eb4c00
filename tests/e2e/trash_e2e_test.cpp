// --trash on a real terminal: the confirmed files go to the trash, where
// another trash tool lists and restores them; the record says where each
// went; a trash inside the tree being cleaned is left as it is.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// The built program knows --trash (its --help off a terminal shows it).
bool KnowsTrash() {
  FILE* help = popen(("'" + KolvBinary() + "' --help </dev/null 2>&1").c_str(), "r");
  if (help == nullptr) return false;
  std::string text;
  char block[4096];
  for (std::size_t got; (got = fread(block, 1, sizeof block, help)) > 0;) text.append(block, got);
  pclose(help);
  return text.find("--trash") != std::string::npos;
}

// A shell command's standard output, run with XDG_DATA_HOME set.
std::string Shell(const std::string& data, const std::string& command) {
  FILE* run = popen(("export XDG_DATA_HOME='" + data + "'; " + command).c_str(), "r");
  std::string text;
  if (run == nullptr) return text;
  char block[4096];
  for (std::size_t got; (got = fread(block, 1, sizeof block, run)) > 0;) text.append(block, got);
  pclose(run);
  return text;
}

#define NEEDS_THE_WORD()                                                           \
  if (!KnowsTrash()) GTEST_SKIP() << "this build does not read --trash yet";      \
  if (Shell("/nonexistent", "command -v trash-list").empty()) GTEST_SKIP() << "trash-cli is not installed"

TEST(TrashEndToEnd, ConfirmedFilesGoToTheTrashAndComeBack) {
  NEEDS_THE_WORD();
  TempTree tree;
  const std::vector<std::string> names = {"a b.bak", "100%.bak", "it's.bak"};
  for (const std::string& name : names) tree.AddFile("WORK/" + name, "content of " + name);
  tree.AddDirectory("xdg");
  const std::string work = RealPath(tree.Path("WORK"));
  const std::string data = RealPath(tree.Path("xdg"));
  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"--trash", "*.BAK"};
  launch.errorFile = tree.Path("record.txt");
  launch.environment = {"XDG_DATA_HOME=" + data};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& t) { return Shows(t, "Delete these files? [Y/N]"); }))
      << program.Screen().Text();
  program.SendKeys("y");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0);
  const std::string record = FileBytes(launch.errorFile);
  for (const std::string& name : names) {
    EXPECT_FALSE(tree.Exists("WORK/" + name));
    EXPECT_NE(record.find("' to '" + data + "/Trash/files/"), std::string::npos) << record;
  }
  const std::string listed = Shell(data, "trash-list");
  for (const std::string& name : names) EXPECT_NE(listed.find(work + "/" + name), std::string::npos) << listed;
  for (const std::string& name : names) {
    Shell(data, "echo 0 | trash-restore \"" + work + "/" + name + "\" >/dev/null");
    EXPECT_EQ(tree.Contents("WORK/" + name), "content of " + name);
  }
}

// '*.*' /S over a tree holding the home trash: what is in the trash stays.
TEST(TrashEndToEnd, ATrashInsideTheTreeIsLeftAlone) {
  NEEDS_THE_WORD();
  TempTree tree;
  tree.AddFile("WORK/a.txt", "a");
  tree.AddFile("WORK/xdg/Trash/files/old.txt", "old");
  tree.AddFile("WORK/xdg/Trash/info/old.txt.trashinfo", "[Trash Info]\nPath=/old.txt\nDeletionDate=2020-01-01T00:00:00\n");
  const std::string work = RealPath(tree.Path("WORK"));
  Shell(work, "chmod -R go-rwx '" + work + "/xdg'");
  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"--trash", "*.*", "/S", "/N"};
  launch.errorFile = tree.Path("record.txt");
  launch.environment = {"XDG_DATA_HOME=" + work + "/xdg"};
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitForExit()) << program.Screen().Text();
  EXPECT_EQ(program.ExitCode(), 0) << FileBytes(launch.errorFile);
  EXPECT_FALSE(tree.Exists("WORK/a.txt"));
  EXPECT_EQ(tree.Contents("WORK/xdg/Trash/files/old.txt"), "old");
  EXPECT_TRUE(tree.Exists("WORK/xdg/Trash/info/old.txt.trashinfo"));
  EXPECT_EQ(tree.Contents("WORK/xdg/Trash/files/a.txt"), "a");
}

}  // namespace
}  // namespace kolv
