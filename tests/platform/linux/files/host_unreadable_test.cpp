// Directories a search cannot read whole, as a user the permissions bind
// (root reads every directory): each named once, with the host's words,
// whether its open, its entries' look or its listing fails; a directory
// that went, or was replaced, after it was listed named never.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "support/host_files_fixture.h"

namespace kolv {
namespace {

constexpr uid_t Nobody = 65534;
constexpr int CannotLeaveRoot = 100;

// The unreadable directories the services have met since last asked, one
// "UNREAD path: reason" line each.
std::string Unread(FileServices& files) {
  std::string lines;
  std::string path;
  std::string reason;
  while (files.TakeUnreadDirectory(path, reason)) lines += "UNREAD " + path + ": " + reason + "\n";
  return lines;
}

// Every file the walk lists, a "FOUND name" line each, and what it met unread.
std::string WalkLines(FileServices& files, const std::string& dir) {
  std::vector<std::string> listed;
  std::size_t peak = 0;
  Walk(files, dir, listed, peak);
  std::string lines;
  for (const std::string& name : listed) lines += "FOUND " + name + "\n";
  return lines + Unread(files);
}

// Runs `body` on drive D: over `root` in a forked child, as nobody where the
// tests run as root, and gives what it wrote; false when root could not be
// left.
bool AsAnotherUser(const std::string& root, const std::function<std::string(FileServices&)>& body,
                   std::string& out) {
  int pipe_[2];
  if (pipe(pipe_) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
      _exit(CannotLeaveRoot);
    const std::string text = body(StartHostFiles({HostDrive{'D', root, ""}}, 'D'));
    _exit(write(pipe_[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(pipe_[1]);
  out.clear();
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(got));
  close(pipe_[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  if (WIFEXITED(status) && WEXITSTATUS(status) == CannotLeaveRoot) return false;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  return true;
}

// The tree the other user may enter, with a directory of each kind: none
// of its permissions, read without search, search without read.
void LockedTree(TempTree& tree) {
  ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
  for (const char* file : {"a.bak", "none/b.bak", "open/e.bak", "readonly/c.bak", "readonly/sub/f.bak",
                           "srchonly/d.bak"})
    tree.AddFile(file);
  ASSERT_EQ(chmod(tree.Path("none").c_str(), 0), 0);
  ASSERT_EQ(chmod(tree.Path("readonly").c_str(), 0444), 0);
  ASSERT_EQ(chmod(tree.Path("srchonly").c_str(), 0111), 0);
}

// The walk lists what it can read and names each of the three once, in the
// order it meets them; a second walk over the same tree names none again.
TEST_F(HostFilesTest, EachDirectoryNotReadWholeIsNamedOnce) {
  LockedTree(tree_);
  const std::string root = tree_.Root();
  std::string out;
  if (!AsAnotherUser(root, [](FileServices& files) {
        const std::string first = WalkLines(files, "D:\\");
        return first + "AGAIN\n" + WalkLines(files, "D:\\");
      }, out))
    GTEST_SKIP() << "cannot leave root here";
  const std::string found = "FOUND D:\\A.BAK\nFOUND D:\\OPEN\\E.BAK\n";
  EXPECT_EQ(out, found + "UNREAD " + root + "/none: Permission denied\n" +
                     "UNREAD " + root + "/readonly: Permission denied\n" +
                     "UNREAD " + root + "/srchonly: Permission denied\n" + "AGAIN\n" + found);
}

// A start directory named by a filespec, and the same one named by a
// second one and through a subdirectory search: one line.
TEST_F(HostFilesTest, AStartDirectoryNotReadIsNamed) {
  LockedTree(tree_);
  const std::string root = tree_.Root();
  std::string out;
  if (!AsAnotherUser(root, [](FileServices& files) {
        SearchRecord rec{};
        std::string lines;
        for (const char* pattern : {"D:\\NONE\\*.BAK", "D:\\NONE\\*.TMP", "D:\\SRCHONLY\\*.BAK"})
          lines += std::string(pattern) + " " + std::to_string(files.FindFirst(pattern, FileMask, rec)) + "\n";
        lines += std::to_string(files.FindFirstSubdirectory("D:\\NONE\\*.*", rec)) + "\n";
        return lines + Unread(files);
      }, out))
    GTEST_SKIP() << "cannot leave root here";
  EXPECT_EQ(out, "D:\\NONE\\*.BAK 5\nD:\\NONE\\*.TMP 5\nD:\\SRCHONLY\\*.BAK 5\n5\nUNREAD " + root +
                     "/none: Permission denied\nUNREAD " + root + "/srchonly: Permission denied\n");
}

struct SwapCase {
  const char* name;
  std::function<void(TempTree&)> swap;  // what takes the listed directory's place
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class SwappedDirectory : public HostFilesTest, public ::testing::WithParamInterface<SwapCase> {};

// Listed, then gone or replaced before the search reads it: not searched,
// and not named, whatever stands at its place now.
TEST_P(SwappedDirectory, IsNeitherSearchedNorNamed) {
  ASSERT_EQ(chmod(tree_.Root().c_str(), 0755), 0);
  tree_.AddFile("sub/a.bak");
  tree_.AddFile("locked/b.bak");
  ASSERT_EQ(chmod(tree_.Path("locked").c_str(), 0), 0);
  // The other user swaps the directory: the tree and the directory are its own.
  if (geteuid() == 0) {
    for (const std::string& mine : {tree_.Root(), tree_.Path("sub"), tree_.Path("sub/a.bak")})
      ASSERT_EQ(lchown(mine.c_str(), Nobody, Nobody), 0) << mine;
  }
  const std::string root = tree_.Root();
  TempTree& tree = tree_;
  const SwapCase& c = GetParam();
  std::string out;
  if (!AsAnotherUser(root, [&tree, &c](FileServices& files) {
        // As the walk goes: into SUB while the search that gave it goes on.
        SearchRecord rec{};
        SearchRecord inside{};
        std::string lines;
        for (int code = files.FindFirstSubdirectory("D:\\*.*", rec); code == DosOk;
             code = files.FindNextSubdirectory(rec)) {
          lines += std::string(rec.Name) + "\n";
          if (std::strcmp(rec.Name, "SUB") != 0) continue;
          // Where directories are read ahead, the old one has been read by
          // now; else it is read after the swap. Nothing found either way.
          WaitForReadAhead();
          c.swap(tree);
          const int got = files.FindFirst("D:\\SUB\\*.BAK", FileMask, inside);
          lines += got == DosFileNotFound || got == DosPathNotFound ? "not found\n" : std::to_string(got) + "\n";
        }
        return lines + Unread(files);
      }, out))
    GTEST_SKIP() << "cannot leave root here";
  EXPECT_EQ(out, "LOCKED\nSUB\nnot found\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwappedDirectory,
    ::testing::Values(
        SwapCase{"gone", [](TempTree& tree) { tree.Remove("sub"); }},
        SwapCase{"a_file", [](TempTree& tree) {
                   tree.Remove("sub");
                   tree.AddFile("sub");
                 }},
        SwapCase{"a_link_to_a_locked_directory", [](TempTree& tree) {
                   tree.Remove("sub");
                   tree.AddSymlink("sub", "locked");
                 }},
        // The old one kept elsewhere, so the new one cannot have its inode.
        SwapCase{"a_locked_directory", [](TempTree& tree) {
                   std::rename(tree.Path("sub").c_str(), tree.Path("moved").c_str());
                   tree.AddDirectory("sub");
                   chmod(tree.Path("sub").c_str(), 0);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
