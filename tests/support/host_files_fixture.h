#pragma once
// The fixture of the host file service tests: drive D: on a temp tree, the
// searches as lists of names, and the program's walk over it. Outside any
// unnamed namespace, so that the tests of every file share one suite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/linux/files/host_files.h"
#include "support/temp_tree.h"

namespace kolv {

constexpr std::uint8_t FileMask = 0x06;
constexpr std::uint8_t AllMask = 0x16;

class HostFilesTest : public ::testing::Test {
 protected:
  // Drive D: on the tree, current directory `current` (a host path in it).
  FileServices& Start(const std::string& current = "") {
    files_ = &StartHostFiles({HostDrive{'D', tree_.Root(), current}}, 'D');
    return *files_;
  }

  // Every entry a search gives, as NAME:AT (attribute in hex).
  std::vector<std::string> Find(const std::string& pattern, std::uint8_t mask) {
    std::vector<std::string> found;
    SearchRecord rec{};
    for (int code = files_->FindFirst(pattern.c_str(), mask, rec); code == DosOk;
         code = files_->FindNext(rec))
      found.push_back(Entry(rec));
    return found;
  }

  std::vector<std::string> Names(const std::string& pattern, std::uint8_t mask) {
    std::vector<std::string> names;
    for (const std::string& entry : Find(pattern, mask)) names.push_back(entry.substr(0, entry.find(':')));
    return names;
  }

  int FirstCode(const std::string& pattern, std::uint8_t mask) {
    SearchRecord rec{};
    return files_->FindFirst(pattern.c_str(), mask, rec);
  }

  std::string GetDir(std::uint8_t drive, int& code) {
    char dir[PathSize];
    std::memset(dir, 'X', sizeof dir);
    code = files_->GetDir(drive, dir, sizeof dir);
    return code == DosOk ? std::string(dir) : std::string();
  }

  TempTree tree_;
  FileServices* files_ = nullptr;

 private:
  static std::string Entry(const SearchRecord& rec) {
    char attr[8];
    std::snprintf(attr, sizeof attr, ":%02X", rec.Attr);
    return std::string(rec.Name) + attr;
  }
};

// The program's walk: per level one record, first the files, then the
// subdirectories. Each record starts as uninitialised as a local may be, or
// as a copy of the parent level's while that search runs.
inline void Walk(FileServices& files, const std::string& dir, std::vector<std::string>& listed,
                 std::size_t& peakTables, const SearchRecord* parent = nullptr) {
  SearchRecord rec;
  if (parent != nullptr)
    rec = *parent;
  else
    std::memset(&rec, 0xA5, sizeof rec);
  for (int code = files.FindFirst((dir + "*.BAK").c_str(), FileMask, rec); code == DosOk;
       code = files.FindNext(rec))
    listed.push_back(dir + rec.Name);
  for (int code = files.FindFirst((dir + "*.*").c_str(), AllMask, rec); code == DosOk;
       code = files.FindNext(rec)) {
    peakTables = std::max(peakTables, HostFilesInUse().Tables);
    if (rec.Attr == AttrDirectory && std::strcmp(rec.Name, ".") != 0 && std::strcmp(rec.Name, "..") != 0)
      Walk(files, dir + rec.Name + "\\", listed, peakTables, parent != nullptr ? &rec : nullptr);
  }
}

}  // namespace kolv
