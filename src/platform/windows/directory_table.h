#pragma once
// One Windows directory as DOS sees it: its entries under 8.3 names, their
// attributes, DOS time, size and identity, as the last listing found them.
// A name keeps its meaning for the run: an entry that has gone keeps its
// name reserved, one that appears later is added at the end with a new name.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos_match.h"
#include "platform/portable/short_names.h"

namespace kolv {

struct TableEntry {
  std::wstring HostName;    // the file system's own name
  std::wstring HostShort;   // the file system's short name; empty where it keeps none
  ShortName Dos;            // the name DOS sees
  ElevenBytes Eleven;       // Dos in 11-byte form, for matching
  std::uint8_t Attr;
  bool Reparse;             // a junction or link: an entry of its own, never entered
  std::uint16_t Time;
  std::uint16_t Date;
  std::uint32_t Size;
  std::uint64_t FileIndex;  // with the table's volume: who the entry is
  bool Gone;
};

class DirectoryTable {
 public:
  // Lists `path` (a whole Windows path) again. "." and ".." stand first
  // unless the directory is a drive's root. A DOS error code: access denied
  // when the directory may not be listed, path not found when it cannot be
  // listed otherwise.
  int Refresh(const std::wstring& path, bool isRoot);

  const std::vector<TableEntry>& Entries() const { return entries_; }
  // By DOS name, upper-cased; nullptr when no entry has it (that is there,
  // or, with `gone`, that ever was).
  TableEntry* FindDos(const char* name, bool gone = false);
  // By the file system's long or short name, without regard to case.
  const TableEntry* FindHost(const std::wstring& name) const;
  std::uint32_t Volume() const { return volume_; }

 private:
  std::vector<TableEntry> entries_;
  std::unordered_map<std::wstring, std::size_t> byHostName_;
  ShortNameMap given_;
  std::uint32_t volume_ = 0;
  bool listed_ = false;
};

}  // namespace kolv
