/*
 * Lists a directory through a Win32 handle and folds every listing into a table that only grows,
 * so that positions and DOS names given earlier keep their meaning. Refresh takes the raw listing
 * from ListDirectory, updates entries whose host name it knows, marks the vanished ones gone, and
 * appends the rest with names from AssignShortNames. The two finders then scan that table in
 * order. The volume's serial number is kept beside the file indexes, because an index tells files
 * apart only within one volume.
 */
#include "platform/windows/directory_table.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "platform/backends.h"
#include "platform/dos.h"
#include "platform/windows/wide_text.h"

namespace kolv {
namespace {

// One entry as the file system lists it.
struct Listed {
  std::wstring Name;
  std::wstring Short;
  std::string Utf8;
  DWORD Attributes;
  FILETIME Written;
  std::uint64_t Size;
  std::uint64_t FileIndex;
};

// These Win32 bits have the same values as the DOS ones, the highest being 20h, so a mask is the
// whole conversion and the cast to a byte loses nothing.
constexpr DWORD DosBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                          FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                          FILE_ATTRIBUTE_ARCHIVE;

// The file system's own bits; a reparse point is an entry of its own like a
// symbolic link on a POSIX host: never a directory to enter.
std::uint8_t DosAttributes(DWORD attributes) {
  std::uint8_t attr = static_cast<std::uint8_t>(attributes & DosBits);
  // A junction listed as 410h keeps 10h after the mask, then trades the directory bit for the
  // archive bit.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    attr = static_cast<std::uint8_t>((attr & ~AttrDirectory) | AttrArchive);
  return attr;
}

void DosTime(const FILETIME& written, std::uint16_t& time, std::uint16_t& date) {
  FILETIME local{};
  WORD dosDate = 0, dosTime = 0;
  // DOS dates begin at 1980, so an earlier time does not convert; both fields are then zero.
  if (!FileTimeToLocalFileTime(&written, &local) ||
      !FileTimeToDosDateTime(&local, &dosDate, &dosTime))
    dosDate = dosTime = 0;
  time = dosTime;
  date = dosDate;
}

// Every entry but "." and "..", through the directory handle, so that each
// comes with its file index: who it is, for the check before an erase.
// ERROR_SUCCESS when listed to its end, else the Win32 error that stopped it.
DWORD ListDirectory(const std::wstring& path, std::vector<Listed>& out, std::uint32_t& volume) {
  // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE directory = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return GetLastError();
  BY_HANDLE_FILE_INFORMATION info{};
  // The open succeeds on a plain file too, so the attribute decides; Refresh turns this error into
  // path not found.
  if (!GetFileInformationByHandle(directory, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(directory);
    return ERROR_DIRECTORY;
  }
  volume = info.dwVolumeSerialNumber;
  // The records hold 64-bit fields and need 8-byte alignment, which a byte array would not
  // promise; 8192 elements make 64 KiB.
  std::vector<ULONGLONG> aligned(8 * 1024);
  auto* buffer = reinterpret_cast<unsigned char*>(aligned.data());
  const DWORD size = static_cast<DWORD>(aligned.size() * sizeof(ULONGLONG));
  while (GetFileInformationByHandleEx(directory, FileIdBothDirectoryInfo, buffer, size)) {
    std::size_t at = 0;
    for (;;) {
      const auto* item = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      // The name has no terminator and its length counts bytes: 10 bytes are 5 characters.
      std::wstring name(item->FileName, item->FileNameLength / sizeof(WCHAR));
      if (name != L"." && name != L"..") {
        Listed listed;
        listed.Name = std::move(name);
        listed.Short.assign(item->ShortName, item->ShortNameLength / sizeof(WCHAR));
        listed.Attributes = item->FileAttributes;
        listed.Written.dwLowDateTime = static_cast<DWORD>(item->LastWriteTime.QuadPart);
        listed.Written.dwHighDateTime = static_cast<DWORD>(item->LastWriteTime.QuadPart >> 32);
        listed.Size = static_cast<std::uint64_t>(item->EndOfFile.QuadPart);
        listed.FileIndex = static_cast<std::uint64_t>(item->FileId.QuadPart);
        listed.Utf8 = Utf8FromWide(listed.Name);
        out.push_back(std::move(listed));
      }
      // The offset counts from the present record, not from the buffer's start, and is zero in the
      // last record of a batch.
      if (item->NextEntryOffset == 0) break;
      at += item->NextEntryOffset;
    }
  }
  // Read before CloseHandle, which may replace the error that ended the loop.
  const DWORD error = GetLastError();
  CloseHandle(directory);
  return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

// HostName stays empty, which marks the entry as having no file behind it: Refresh never sets it
// gone and FindHost passes it over.
TableEntry DotEntry(const char* name) {
  TableEntry entry{};
  CopyText(entry.Dos.Text, sizeof entry.Dos.Text, name, std::strlen(name));
  ToElevenBytes(entry.Dos.Text, sizeof entry.Dos.Text, entry.Eleven);
  entry.Attr = AttrDirectory;
  return entry;
}

// Sets only what a new listing can change. HostName and Dos are left alone, so a file that comes
// back shows under its old DOS name.
void Describe(const Listed& listed, TableEntry& entry) {
  entry.HostShort = listed.Short;
  entry.Attr = DosAttributes(listed.Attributes);
  entry.Reparse = (listed.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  DosTime(listed.Written, entry.Time, entry.Date);
  // A 5 GiB file shows FFFFFFFFh; a plain cast would show it as 1 GiB.
  entry.Size = listed.Size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(listed.Size);
  entry.FileIndex = listed.FileIndex;
  entry.Gone = false;
}

}  // namespace

int DirectoryTable::Refresh(const std::wstring& path, bool isRoot) {
  std::vector<Listed> listed;
  // A failed listing returns before the entries are touched, so the earlier ones stay as they
  // were.
  const DWORD error = ListDirectory(path, listed, volume_);
  if (error == ERROR_ACCESS_DENIED) return DosAccessDenied;
  if (error != ERROR_SUCCESS) return DosPathNotFound;
  if (!listed_ && !isRoot) {
    entries_.push_back(DotEntry("."));
    entries_.push_back(DotEntry(".."));
  }
  listed_ = true;
  // Sorted so that new entries' positions do not hang on the order the file system lists them in.
  std::sort(listed.begin(), listed.end(),
            [](const Listed& a, const Listed& b) { return a.Utf8 < b.Utf8; });

  std::vector<bool> seen(entries_.size(), false);
  std::vector<std::string> newNames;
  // Points into `listed`, which must not change between the sort and the end of the append loop.
  std::vector<const Listed*> fresh;
  for (const Listed& item : listed) {
    auto known = byHostName_.find(item.Name);
    if (known != byHostName_.end()) {
      Describe(item, entries_[known->second]);
      seen[known->second] = true;
      continue;
    }
    // The file system's own short name where it keeps one; else the long
    // name, which keeps its form when it is a legal 8.3 name.
    newNames.push_back(item.Short.empty() ? item.Utf8 : Utf8FromWide(item.Short));
    fresh.push_back(&item);
  }
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (!seen[i] && !entries_[i].HostName.empty()) entries_[i].Gone = true;

  std::vector<ShortName> names;
  AssignShortNames(newNames, static_cast<std::uint32_t>(entries_.size()), given_, names);
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    TableEntry entry{};
    entry.HostName = fresh[i]->Name;
    entry.Dos = names[i];
    ToElevenBytes(entry.Dos.Text, sizeof entry.Dos.Text, entry.Eleven);
    Describe(*fresh[i], entry);
    // No name could be given: the entry cannot be named, so it is not shown.
    if (entry.Dos.Text[0] == '\0') entry.Gone = true;
    // The index is taken before the push, so it is the new entry's own: 2 for the first file after
    // "." and "..".
    byHostName_[entry.HostName] = entries_.size();
    entries_.push_back(std::move(entry));
  }
  return DosOk;
}

// The pointer holds until a Refresh appends entries, which may move them all. A name too long for
// the buffer is refused, so that its cut form cannot match another entry.
TableEntry* DirectoryTable::FindDos(const char* name, bool gone) {
  char upper[NameSize];
  CopyText(upper, sizeof upper, name, std::strlen(name) + 1);
  if (std::strlen(name) >= sizeof upper) return nullptr;
  UpperCaseText(upper);
  for (TableEntry& entry : entries_)
    if ((gone || !entry.Gone) && std::strcmp(entry.Dos.Text, upper) == 0) return &entry;
  return nullptr;
}

const TableEntry* DirectoryTable::FindHost(const std::wstring& name) const {
  for (const TableEntry& entry : entries_)
    if (!entry.Gone && !entry.HostName.empty() &&
        (SameHostName(entry.HostName, name) ||
         (!entry.HostShort.empty() && SameHostName(entry.HostShort, name))))
      return &entry;
  return nullptr;
}

}  // namespace kolv
