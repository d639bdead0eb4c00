// The verification suites' real-tree backend on Windows: their temporary tree
// (the parts they use) over WindowsTree, and their host file services as the
// Win32 ones on it, so every deletion case also runs on a Windows directory.

#include <windows.h>

#include <memory>
#include <string>

#include "platform/linux/files/host_files.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_files.h"
#include "support/temp_tree.h"
#include "windows_tree.h"

namespace kolv {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

// "WORK/A.BAK" as "WORK\A.BAK".
std::wstring Relative(const std::string& relative) {
  std::wstring path = Wide(relative);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

// One tree at a time, as the suites use them.
std::unique_ptr<WindowsTree> tree;

// Missing parent directories are made on the way, as the POSIX tree does.
void MakeParentsOf(const std::wstring& relative) {
  for (std::size_t slash = relative.find(L'\\'); slash != std::wstring::npos;
       slash = relative.find(L'\\', slash + 1))
    CreateDirectoryW(tree->Path(relative.substr(0, slash)).c_str(), nullptr);
}

}  // namespace

// A Windows tree has one place: the suites that ask for an 8.3-named one
// under /tmp run on Linux only.
TempTree::TempTree(Place) {
  tree = std::make_unique<WindowsTree>();
  root_ = Utf8FromWide(tree->Root());
}

TempTree::~TempTree() { tree.reset(); }

std::string TempTree::Path(const std::string& relative) const {
  return Utf8FromWide(tree->Path(Relative(relative)));
}

void TempTree::AddDirectory(const std::string& relative) {
  MakeParentsOf(Relative(relative));
  tree->AddDirectory(Relative(relative));
}

void TempTree::AddFile(const std::string& relative, const std::string& contents) {
  MakeParentsOf(Relative(relative));
  tree->AddFile(Relative(relative), contents);
}

void TempTree::MakeReadOnly(const std::string& relative) {
  tree->AddAttributes(Relative(relative), FILE_ATTRIBUTE_READONLY);
}

void TempTree::Remove(const std::string& relative) { tree->Remove(Relative(relative)); }

bool TempTree::Exists(const std::string& relative) const {
  return tree->Exists(Relative(relative));
}

FileServices& StartHostFiles(std::vector<HostDrive> drives, char currentDrive) {
  static std::unique_ptr<WindowsFiles> files;
  std::vector<WindowsDrive> windows;
  for (const HostDrive& drive : drives) {
    std::wstring root = Wide(drive.Root);
    std::wstring current = drive.CurrentDir.empty() ? root : root + L"\\" + Relative(drive.CurrentDir);
    windows.push_back(WindowsDrive{drive.Letter, root, current});
  }
  files = std::make_unique<WindowsFiles>(std::move(windows), currentDrive);
  return *files;
}

}  // namespace kolv
