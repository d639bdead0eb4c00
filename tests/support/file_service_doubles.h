#pragma once
// File services that stand in for drives in tests and fuzz targets: a machine
// without drives, and a pass-through that a test derives from to watch or
// change one call. Header-only, so that the fuzz targets share them without
// linking the test support library.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/backends.h"

namespace kolv {

// A machine without drives: every file service fails as on a missing drive.
class NoDrives : public FileServices {
 public:
  std::uint8_t CurrentDrive() override { return 2; }
  int GetDir(std::uint8_t, char*, std::size_t) override { return DosInvalidDrive; }
  int FindFirst(const char*, std::uint8_t, SearchRecord&) override { return DosPathNotFound; }
  int FindNext(SearchRecord&) override { return DosNoMoreFiles; }
  int Erase(const char*) override { return DosPathNotFound; }
};

// Passes every call on to other file services, set at construction or later
// by ForwardTo (before the first call).
class ForwardingFiles : public FileServices {
 public:
  ForwardingFiles() = default;
  explicit ForwardingFiles(FileServices& inner) : inner_(&inner) {}

  std::uint8_t CurrentDrive() override { return inner_->CurrentDrive(); }
  int GetDir(std::uint8_t drive, char* dir, std::size_t size) override {
    return inner_->GetDir(drive, dir, size);
  }
  int FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) override {
    return inner_->FindFirst(pattern, mask, rec);
  }
  int FindNext(SearchRecord& rec) override { return inner_->FindNext(rec); }
  int Erase(const char* name) override { return inner_->Erase(name); }
  bool HostPath(const char* name, std::string& path) override {
    return inner_->HostPath(name, path);
  }
  int EraseError() override { return inner_->EraseError(); }
  bool HostName(const char* name, std::string& cells) override {
    return inner_->HostName(name, cells);
  }
  bool TakeUnreadDirectory(std::string& path, std::string& reason) override {
    return inner_->TakeUnreadDirectory(path, reason);
  }
  HostNamed NameHostPath(const char* path, std::string& dos) override {
    return inner_->NameHostPath(path, dos);
  }
  void ReadPattern(const char* pattern, bool caseExact) override {
    inner_->ReadPattern(pattern, caseExact);
  }
  bool NameExactly(const char* name) override { return inner_->NameExactly(name); }

 protected:
  void ForwardTo(FileServices& inner) { inner_ = &inner; }

 private:
  FileServices* inner_ = nullptr;
};

}  // namespace kolv
