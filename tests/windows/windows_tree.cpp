/*
 * Builds and tears down a scratch directory under the user's temporary path. The constructor
 * claims a fresh directory, the other methods resolve their relative paths against it, and the
 * destructor deletes it recursively. Setup steps that fail throw with the Win32 error code,
 * whereas removal ignores errors, so that the destructor does not throw. Removal and junction
 * creation both treat a reparse point as an entry in its own right, which keeps a junction's
 * target intact.
 */
#include "windows_tree.h"

#include <windows.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kolv {
namespace {

// The error code is read in here, so the call being checked must be the last Win32 call before it.
void Check(bool done, const char* what) {
  if (!done) throw std::runtime_error(std::string(what) + ": error " + std::to_string(GetLastError()));
}

// The entry itself, its contents first when it is a real directory.
void RemoveAll(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Read-only entries refuse deletion, so the attributes are reset first.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL |
                                       (attributes & (FILE_ATTRIBUTE_DIRECTORY)));
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  // Listing a junction would show its target's entries, and the recursion would delete them. It
  // skips straight to RemoveDirectoryW, which removes only the link.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
        // Following "." would recurse without end, and ".." would climb out of the tree.
        if (name != L"." && name != L"..") RemoveAll(path + L"\\" + name);
      } while (FindNextFileW(search, &found));
      // The search handle is closed before the directory is removed, because an open handle can
      // keep it in place.
      FindClose(search);
    }
  }
  RemoveDirectoryW(path.c_str());
}

// The mount-point form of a reparse buffer, which junctions use.
struct MountPointBuffer {
  DWORD ReparseTag;
  WORD ReparseDataLength;
  WORD Reserved;
  WORD SubstituteNameOffset;
  WORD SubstituteNameLength;
  WORD PrintNameOffset;
  WORD PrintNameLength;
  WCHAR PathBuffer[1];
};

}  // namespace

WindowsTree::WindowsTree() {
  wchar_t temp[MAX_PATH + 1];
  Check(GetTempPathW(MAX_PATH + 1, temp) > 0, "GetTempPathW");
  // Process 1234 at tick remainder 567 tries kolv-1234567 first, then counts upwards while the
  // name is taken.
  for (unsigned n = GetCurrentProcessId() * 1000u + GetTickCount() % 1000;; ++n) {
    std::wstring candidate = std::wstring(temp) + L"kolv-" + std::to_wstring(n);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      root_ = candidate;
      return;
    }
    // Any other error would repeat for every name, so it throws instead of looping forever.
    Check(GetLastError() == ERROR_ALREADY_EXISTS, "CreateDirectoryW");
  }
}

WindowsTree::~WindowsTree() { RemoveAll(root_); }

std::wstring WindowsTree::Path(const std::wstring& relative) const { return root_ + L"\\" + relative; }

void WindowsTree::AddDirectory(const std::wstring& relative) {
  Check(CreateDirectoryW(Path(relative).c_str(), nullptr), "CreateDirectoryW");
}

void WindowsTree::AddFile(const std::wstring& relative, const std::string& contents) {
  // CREATE_NEW fails on an existing file, so adding the same name twice throws rather than
  // overwriting.
  HANDLE file = CreateFileW(Path(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "CreateFileW");
  DWORD written = 0;
  WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  CloseHandle(file);
}

void WindowsTree::AddAttributes(const std::wstring& relative, unsigned long attributes) {
  const DWORD now = GetFileAttributesW(Path(relative).c_str());
  Check(now != INVALID_FILE_ATTRIBUTES, "GetFileAttributesW");
  // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it is dropped before other bits are joined
  // on.
  Check(SetFileAttributesW(Path(relative).c_str(), (now & ~FILE_ATTRIBUTE_NORMAL) | attributes),
        "SetFileAttributesW");
}

bool WindowsTree::AddJunction(const std::wstring& relative, const std::wstring& target) {
  // A junction is set on an existing empty directory, so that is made first.
  AddDirectory(relative);
  const std::wstring substitute = L"\\??\\" + Path(target);
  const std::wstring print = Path(target);
  std::vector<unsigned char> bytes(sizeof(MountPointBuffer) +
                                   (substitute.size() + print.size() + 2) * sizeof(WCHAR));
  auto* buffer = reinterpret_cast<MountPointBuffer*>(bytes.data());
  buffer->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
  buffer->SubstituteNameOffset = 0;
  buffer->SubstituteNameLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  // Both names are stored with a terminator that their lengths leave out. For C:\tmp\dst, 10
  // characters, the substitute has 14: its length is 28 bytes, the print name starts at 30 and is
  // 20 long, and the data length is 8 + 26 * 2 = 60.
  buffer->PrintNameOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(WCHAR));
  buffer->PrintNameLength = static_cast<WORD>(print.size() * sizeof(WCHAR));
  std::memcpy(buffer->PathBuffer, substitute.c_str(), (substitute.size() + 1) * sizeof(WCHAR));
  std::memcpy(buffer->PathBuffer + substitute.size() + 1, print.c_str(),
              (print.size() + 1) * sizeof(WCHAR));
  buffer->ReparseDataLength =
      static_cast<WORD>(8 + (substitute.size() + print.size() + 2) * sizeof(WCHAR));
  // Opening a directory needs the backup flag; the reparse flag addresses the entry itself rather
  // than anything it points to.
  HANDLE directory = CreateFileW(Path(relative).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  Check(directory != INVALID_HANDLE_VALUE, "CreateFileW");
  DWORD returned = 0;
  const BOOL made = DeviceIoControl(directory, FSCTL_SET_REPARSE_POINT, buffer,
                                    static_cast<DWORD>(8 + buffer->ReparseDataLength), nullptr, 0,
                                    &returned, nullptr);
  CloseHandle(directory);
  // Without the reparse data only a plain empty directory is left, so it is taken away before
  // reporting false.
  if (!made) RemoveDirectoryW(Path(relative).c_str());
  return made != FALSE;
}

void WindowsTree::Remove(const std::wstring& relative) { RemoveAll(Path(relative)); }

bool WindowsTree::Exists(const std::wstring& relative) const {
  return GetFileAttributesW(Path(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring WindowsTree::ShortName(const std::wstring& relative) const {
  wchar_t shortPath[32768];
  DWORD length = GetShortPathNameW(Path(relative).c_str(), shortPath, 32768);
  // When the buffer is too small, the call returns the size it needs instead of zero, so both ends
  // are checked.
  Check(length > 0 && length < 32768, "GetShortPathNameW");
  std::wstring path(shortPath, length);
  return path.substr(path.rfind(L'\\') + 1);
}

}  // namespace kolv
