#pragma once
// A temporary host directory for one test: files, directories, symbolic
// links, FIFOs, sockets and read-only entries made by relative path (missing
// parent directories made on the way). Everything in it is removed when the
// tree goes, read-only directories included, without a shell.

#include <string>
#include <vector>

namespace kolv {

class TempTree {
 public:
  enum class Place {
    // Under $TMPDIR, /tmp when it is unset.
    Temp,
    // In /tmp itself, named two letters and six letters or digits: an 8.3
    // name once upper-cased, so that screens show the tree as C:\TMP\NAME.
    DosNamedInTmp,
  };

  explicit TempTree(Place place = Place::Temp);
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The tree's own directory, and a path inside it.
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const;

  void AddDirectory(const std::string& relative);
  void AddFile(const std::string& relative, const std::string& contents = "");
  // `count` files in the tree's root named by `format` and their number
  // from 0 on (F00.BAK, F01.BAK ...), each holding `contents`; their names.
  std::vector<std::string> AddNumberedFiles(int count, const char* format = "F%02d.BAK",
                                            const std::string& contents = "x");
  void AddSymlink(const std::string& relative, const std::string& target);
  void AddFifo(const std::string& relative);
  void AddSocket(const std::string& relative);
  // Clears every write bit of the entry (file or directory).
  void MakeReadOnly(const std::string& relative);
  // Removes the entry; a directory with everything in it.
  void Remove(const std::string& relative);
  // Removes the file (or the empty directory) and makes a new one of that
  // name, with `contents`, again until the new one has the old one's inode:
  // each miss is kept elsewhere in the tree until then, so that a file
  // system that hands out its lowest free inode comes to the old one. False
  // when no try gave it: the entry is then a new one all the same.
  bool RecreateOnItsInode(const std::string& relative, const std::string& contents);
  bool RecreateDirectoryOnItsInode(const std::string& relative);

  // True when the entry is there (a symbolic link counts, dangling or not).
  bool Exists(const std::string& relative) const;
  std::string Contents(const std::string& relative) const;

 private:
  void MakeParents(const std::string& relative);
  bool Recreate(const std::string& relative, bool directory, const std::string& contents);
  std::string root_;
};

// The bytes of a host file, empty when it cannot be read.
std::string FileBytes(const std::string& path);
// The path with its links resolved, the path itself when it names nothing.
std::string RealPath(const std::string& path);
// The directory as the program shows it on drive C: (the host's root), its
// links resolved, each component upper-cased, with its closing backslash;
// empty when some component is no plain 8.3 name.
std::string DosDirectory(const std::string& path);

}  // namespace kolv
