// What Kolv trashed, read back by another trash tool (trash-cli's
// trash-list and trash-restore) and restored with its content.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "trash_fixture.h"

namespace kolv {
namespace {

// Runs `argv` with `input` on its standard input, its standard output kept;
// false when it could not be run.
bool RunTool(const std::vector<std::string>& argv, const std::string& input, std::string& output) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[1]);
    close(out[0]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  (void)!write(in[1], input.data(), input.size());
  close(in[1]);
  char block[4096];
  for (ssize_t got; (got = read(out[0], block, sizeof block)) > 0;) output.append(block, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

std::string PercentDecoded(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

const char* const Hostile[] = {"a b.bak", "100%.bak", "it's.bak", "new\nline.bak"};

TEST_F(TrashTest, AnotherTrashToolListsAndRestoresWhatWasTrashed) {
  std::string probe;
  if (!RunTool({"trash-list", "--version"}, "", probe)) GTEST_SKIP() << "trash-cli is not installed";
  for (const char* name : Hostile) tree_.AddFile(std::string("w/") + name, std::string("content of ") + name);
  Start();
  for (const std::string& name : Names("D:\\W\\*.BAK", FileMask))
    ASSERT_EQ(files_->Erase(("D:\\W\\" + name).c_str()), DosOk) << name;
  for (const char* name : Hostile) ASSERT_FALSE(tree_.Exists(std::string("w/") + name));
  std::string listed;
  ASSERT_TRUE(RunTool({"trash-list"}, "", listed));
  for (const char* name : {"a b.bak", "100%.bak", "it's.bak"})
    EXPECT_NE(listed.find(tree_.Path(std::string("w/") + name)), std::string::npos) << listed;
  for (const char* name : Hostile) {
    const std::string path = tree_.Path(std::string("w/") + name);
    std::string asked;
    ASSERT_TRUE(RunTool({"trash-restore", path}, "0\n", asked));
    EXPECT_EQ(tree_.Contents(std::string("w/") + name), std::string("content of ") + name) << asked;
  }
  EXPECT_TRUE(Listing("xdg/Trash/files").empty());
}

// A name that is no UTF-8: its Path= bytes decode back to the host name
// (restore tools may mangle such names; the info does not).
TEST_F(TrashTest, PathOfANameThatIsNoUtf8DecodesToItsBytes) {
  const std::string name = "na\xEFve\xFF.bak";
  tree_.AddFile(name);
  Start();
  ASSERT_EQ(Names("D:\\*.BAK", FileMask).size(), 1u);
  ASSERT_EQ(files_->Erase(("D:\\" + Names("D:\\*.BAK", FileMask)[0]).c_str()), DosOk);
  const std::string info = tree_.Contents("xdg/Trash/info/" + name + ".trashinfo");
  const std::size_t at = info.find("Path=") + 5;
  EXPECT_EQ(PercentDecoded(info.substr(at, info.find('\n', at) - at)), tree_.Path(name));
}

}  // namespace
}  // namespace kolv
