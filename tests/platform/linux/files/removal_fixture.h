#pragma once
// The removal tests' fixture: the trash tests' tree (drive D:, a home trash
// inside it, the trash off unless a test turns it on), the removal's seam
// cleared after each test, and what a directory of the tree holds.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>

#include "platform/linux/files/host_files.h"
#include "platform/linux/files/private_name.h"
#include "support/temp_tree.h"
#include "trash_fixture.h"

namespace kolv {

class RemovalTest : public TrashTest {
 protected:
  void SetUp() override {
    TrashTest::SetUp();
    SetTrash(false);
  }
  void TearDown() override {
    SetRemovalSeam(RemovalSeam{});
    TrashTest::TearDown();
  }

  // The regular files of a directory of the tree, by content: content to name.
  std::map<std::string, std::string> ByContent(const std::string& relative) const {
    std::map<std::string, std::string> found;
    for (const std::string& name : Listing(relative)) {
      const std::string path = relative.empty() ? name : relative + "/" + name;
      struct stat st{};
      if (lstat(tree_.Path(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)) found[tree_.Contents(path)] = name;
    }
    return found;
  }

  // The private names left in a directory of the tree.
  std::set<std::string> PrivateNames(const std::string& relative) const {
    std::set<std::string> names;
    for (const std::string& name : Listing(relative))
      if (name.rfind(".kolv-", 0) == 0) names.insert(name);
    return names;
  }
};

}  // namespace kolv
