// The directory descriptors the file services open are theirs to close:
// while they run every one open is one they count (none is lost track of as
// tables are dropped, read ahead or erased in), and a new start closes all
// those of the last.

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

constexpr std::uint8_t FileMask = 0x06;

// The descriptors the process has open, the listing's own among them.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return 0;
  while (readdir(listing) != nullptr) ++count;
  closedir(listing);
  return count;
}

class ServiceDescriptorsTest : public ::testing::Test {
 protected:
  void Start() { files_ = &StartHostFiles({HostDrive{'D', tree_.Root(), ""}}, 'D'); }

  // The program's walk: the files `pattern` selects, then the subdirectories.
  void Walk(const std::string& dir, const std::string& pattern, std::vector<std::string>& listed) {
    SearchRecord rec{};
    for (int code = files_->FindFirst((dir + pattern).c_str(), FileMask, rec); code == DosOk;
         code = files_->FindNext(rec))
      listed.push_back(dir + rec.Name);
    for (int code = files_->FindFirstSubdirectory((dir + "*.*").c_str(), rec); code == DosOk;
         code = files_->FindNextSubdirectory(rec))
      Walk(dir + rec.Name + "\\", pattern, listed);
  }

  // More directories than the services keep unused, a few levels deep.
  void MakeTree() {
    for (int i = 0; i < 90; ++i) {
      std::string dir = 'd' + std::to_string(i % 9) + "/e" + std::to_string(i) + '/';
      tree_.AddFile(dir + "f.txt");
      if (i % 4 == 0) tree_.AddFile(dir + "g" + std::to_string(i) + ".bak");
    }
    tree_.AddFile("top.bak");
    tree_.AddFile("top.txt");
  }

  TempTree tree_;
  FileServices* files_ = nullptr;
};

TEST_F(ServiceDescriptorsTest, EveryOneOpenIsCountedAndANewStartClosesThemAll) {
  MakeTree();
  Start();
  const std::size_t before = OpenDescriptors();
  std::vector<std::string> listed;
  Walk("D:\\", "*.BAK", listed);
  ASSERT_EQ(listed.size(), 24u);
  // Erased through the directory descriptors of the erase, opened below the
  // root's own.
  for (std::size_t i = 0; i < listed.size(); i += 5)
    ASSERT_EQ(files_->Erase(listed[i].c_str()), DosOk) << listed[i];
  // Searches left open hold their directories.
  SearchRecord deep{};
  SearchRecord root{};
  ASSERT_EQ(files_->FindFirst("D:\\D3\\E3\\*.*", FileMask, deep), DosOk);
  ASSERT_EQ(files_->FindFirst("D:\\*.*", FileMask, root), DosOk);
  WaitForReadAhead();
  const HostFilesUsage usage = HostFilesInUse();
  EXPECT_GE(usage.Descriptors, 2u);
  EXPECT_EQ(OpenDescriptors() - before, usage.Descriptors);

  Start();
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace kolv
