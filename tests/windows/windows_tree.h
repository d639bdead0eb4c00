#pragma once
// A temporary Windows directory for one test: files, directories, junctions
// and attributes made by relative path ('\' between components). Everything
// in it goes with the tree, read-only files included; a junction is removed
// as itself, never through it.

#include <string>

namespace kolv {

class WindowsTree {
 public:
  WindowsTree();
  ~WindowsTree();
  WindowsTree(const WindowsTree&) = delete;
  WindowsTree& operator=(const WindowsTree&) = delete;

  const std::wstring& Root() const { return root_; }
  std::wstring Path(const std::wstring& relative) const;

  void AddDirectory(const std::wstring& relative);
  void AddFile(const std::wstring& relative, const std::string& contents = "data");
  // FILE_ATTRIBUTE_* bits added to the entry's own.
  void AddAttributes(const std::wstring& relative, unsigned long attributes);
  // A directory junction at `relative` to the tree's directory `target`;
  // false when the file system makes none.
  bool AddJunction(const std::wstring& relative, const std::wstring& target);
  void Remove(const std::wstring& relative);
  bool Exists(const std::wstring& relative) const;
  // The last component's short name as the file system gives it.
  std::wstring ShortName(const std::wstring& relative) const;

 private:
  std::wstring root_;
};

}  // namespace kolv
