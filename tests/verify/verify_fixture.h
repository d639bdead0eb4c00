#pragma once
// One DOS tree on either file-service backend, so that every verification and
// deletion case runs on in-memory drives and on a real temp directory alike.
// The tree is drive D:, current directory \WORK; paths are whole DOS paths
// ("D:\\WORK\\A.BAK"). Every Erase is recorded with the code it gave.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backends.h"
#include "platform/virtual/virtual_drives.h"
#include "support/file_service_doubles.h"
#include "support/in_process.h"
#include "support/temp_tree.h"
#include "support/work_window.h"

namespace kolv {

enum class Backend { Memory, Host };

const char* BackendName(Backend backend);

// Every case of a table on each backend: the parameters of a TEST_P whose
// fixture takes std::tuple<Backend, Case>.
template <class Case, std::size_t N>
auto OnBothBackends(const Case (&cases)[N]) {
  return ::testing::Combine(::testing::Values(Backend::Memory, Backend::Host),
                            ::testing::ValuesIn(cases));
}

// Names those tests "Memory_name": the backend and the case's name, with any
// character a test name may not hold as '_'.
struct BackendCaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<std::tuple<Backend, Case>>& info) const {
    std::string name = std::string(BackendName(std::get<0>(info.param))) + "_" +
                       std::get<1>(info.param).name;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }
};

class VerifyDrives : public ForwardingFiles {
 public:
  explicit VerifyDrives(Backend backend);

  void AddFile(const std::string& path);
  void AddDirectory(const std::string& path);
  // Erase refuses the file with "access denied", as DOS does a read-only one.
  void MakeReadOnly(const std::string& path);
  // In-memory drives only (root reads any host directory): no search can
  // read the directory.
  void MakeUnreadable(const std::string& path);
  // The file goes as if someone else deleted it.
  void Remove(const std::string& path);
  bool Exists(const std::string& path);
  // Someone else deletes `path` just before the first Erase of the run.
  void RemoveAtFirstErase(const std::string& path);
  // Someone else does `change` just before the first Erase of the run.
  void BeforeFirstErase(std::function<void()> change);
  // Host only: the temp tree and where a DOS path lies in it.
  TempTree& Tree() { return *tree_; }
  std::string HostPath(const std::string& path) const;
  // The host path the record gives for a DOS path: the temp tree's, or the
  // one the in-memory drives make up.
  std::string RecordedPath(const std::string& path) const;

  // The file services for a run, once the tree is built.
  FileServices* Start();

  // "NAME code" for each Erase, in order.
  const std::vector<std::string>& Erases() const { return erases_; }

  int Erase(const char* name) override;

 private:
  // "D:\\WORK\\A.BAK" as "WORK/A.BAK" under the temp tree.
  static std::string HostRelative(const std::string& path);

  Backend backend_;
  VirtualDrives memory_;
  std::unique_ptr<TempTree> tree_;
  std::function<void()> beforeFirstErase_;
  std::vector<std::string> erases_;
};

// A whole run of the program on these drives with the given keys.
KolvResult RunOn(VerifyDrives& drives, const std::string& tail, const std::string& keys);

}  // namespace kolv
