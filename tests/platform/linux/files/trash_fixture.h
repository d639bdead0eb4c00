#pragma once
// The trash tests' fixture: drive D: on a temp tree whose files Erase takes
// into a home trash inside the tree (XDG_DATA_HOME set for the test).

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/linux/files/host_files.h"
#include "platform/linux/files/trash_take.h"
#include "support/host_files_fixture.h"
#include "support/temp_tree.h"

namespace kolv {

class TrashTest : public HostFilesTest {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    hadData_ = old != nullptr;
    if (hadData_) oldData_ = old;
    tree_.AddDirectory("xdg");
    setenv("XDG_DATA_HOME", tree_.Path("xdg").c_str(), 1);
    SetTrash(true);
  }
  void TearDown() override {
    SetTrash(false);
    SetTrashSeam(nullptr);
    if (hadData_)
      setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

  // The names in a directory of the tree, "." and ".." left out.
  std::set<std::string> Listing(const std::string& relative) const {
    std::set<std::string> names;
    DIR* dir = opendir(tree_.Path(relative).c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
    closedir(dir);
    return names;
  }

  static constexpr const char* Home = "xdg/Trash";

 private:
  bool hadData_ = false;
  std::string oldData_;
};

}  // namespace kolv
