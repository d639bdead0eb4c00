#pragma once
// The DOS file services over the Win32 wide-character calls: drives are
// drive letters, each with its own current directory; names are the file
// system's short names (the tail rule where a volume keeps none); an entry
// is erased only while it is still the one the search listed.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/backends.h"
#include "platform/portable/pattern_readings.h"
#include "platform/windows/directory_table.h"

namespace kolv {

struct WindowsDrive {
  char Letter;           // 'A' to 'Z'
  std::wstring Root;     // the Windows directory that is the drive's root
  std::wstring Current;  // its current directory: Root or a directory below it
};

class WindowsFiles : public FileServices {
 public:
  WindowsFiles(std::vector<WindowsDrive> drives, char current);

  std::uint8_t CurrentDrive() override;
  int GetDir(std::uint8_t drive, char* dir, std::size_t size) override;
  int FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) override;
  int FindNext(SearchRecord& rec) override;
  int Erase(const char* name) override;

  // The Windows path (UTF-8) of the entry a DOS full name stands for, the
  // one listed under it even once erased.
  bool HostPath(const char* name, std::string& path) override;
  // Its long name as the screen's cells.
  bool HostName(const char* name, std::string& cells) override;
  // The system's message (FormatMessageW) for the Win32 error behind the
  // last Erase's failure.
  std::string EraseErrorWords() override;
  // The directories a search was refused the listing of, each once.
  bool TakeUnreadDirectory(std::string& path, std::string& reason) override;
  // `path` in UTF-8, '/' or '\\' between its components.
  HostNamed NameHostPath(const char* path, std::string& dos) override;
  // NTFS's short names alias long names as tail names do: read the same way.
  void ReadPattern(const char* pattern, bool caseExact) override {
    readings_.Add(pattern, caseExact);
  }
  bool NameExactly(const char* name) override;

 private:
  struct Search {
    DirectoryTable* Table;
    std::uint8_t Mask;
    ElevenBytes Pattern;
    SearchReading Reading;
  };

  const WindowsDrive* DriveOf(char letter) const;
  // The table of a directory, listed when first asked for (or again, with
  // `relist`); nullptr when it cannot be read.
  DirectoryTable* TableOf(const std::wstring& path, bool isRoot, bool relist, int* code = nullptr);
  // The directory a DOS path's directory part names, and its last component.
  int Locate(const char* path, std::wstring& directory, bool& isRoot, std::string& last);
  // The entry a DOS full name stands for, with a host name, and its
  // directory; nullptr when it stands for none.
  const TableEntry* NamedEntry(const char* name, std::wstring& directory);
  int Continue(std::uint32_t handle, std::uint32_t from, SearchRecord& rec);
  int EraseEntry(const char* name);
  bool ReadingsAgreeOn(const Search& search, const TableEntry& entry) const;

  std::vector<WindowsDrive> drives_;
  char current_;
  std::map<std::wstring, std::unique_ptr<DirectoryTable>> tables_;
  std::vector<Search> searches_;
  unsigned long eraseError_ = 0;  // the Win32 error behind the last Erase's failure
  std::vector<std::wstring> unread_;     // refused to a search, not yet taken
  std::set<std::wstring> unreadMet_;     // every one refused
  PatternReadings readings_;
  std::set<std::pair<std::uint32_t, std::uint64_t>> namedExactly_;  // volume, file index
};

// The machine's own drives, the current drive and the current directory of
// each as Windows keeps them.
WindowsFiles& DefaultWindowsFiles();

}  // namespace kolv
