#pragma once
// In-memory file services for tests: drives of directories holding entries
// with exactly the attributes, names and order a test gives them, so that
// every attribute rule and every order-dependent behaviour can be shown.
//
//   VirtualDrives drives;
//   drives.AddDrive('D', "\\WORK\\DATA");
//   drives.AddFile("D:\\WORK\\DATA\\A.BAK");
//   drives.AddDirectory("D:\\WORK\\OLD", AttrHidden);
//   drives.SetCurrentDrive('D');
//
// Builder paths are whole DOS paths with drive and leading '\'; directories
// missing on the way are made as plain directories (10h). Entries come back
// from find first and find next in the order they were added ("." and ".."
// first in every directory but the root). The record's host path of an entry
// is made up from its DOS path (see HostPath). Misuse of the builder throws
// std::logic_error.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/dos_match.h"

namespace kolv {

class VirtualDrives : public FileServices {
 public:
  VirtualDrives();
  ~VirtualDrives() override;

  // A drive with an empty root and `currentDir` ("\\" for the root) as its
  // current directory, made when missing. The first drive added is the
  // current drive until SetCurrentDrive says otherwise.
  void AddDrive(char letter, const std::string& currentDir = "\\");
  void SetCurrentDrive(char letter);
  // The current directory as GetDir will report it, made when missing; it
  // may be longer than any DOS path, to show what the program does then.
  void SetCurrentDirectory(char letter, const std::string& dir);

  // `attr` is stored as given (a volume label is AttrVolume).
  void AddFile(const std::string& path, std::uint8_t attr = AttrArchive);
  // The directory bit is added to `attr`.
  void AddDirectory(const std::string& path, std::uint8_t attr = 0);
  // The attribute byte of an existing entry, stored as given.
  void SetAttributes(const std::string& path, std::uint8_t attr);
  // The entry vanishes, as if someone else deleted it; searches under way
  // go on past it.
  void RemoveEntry(const std::string& path);
  // Erase refuses this file with `code`.
  void RefuseErase(const std::string& path, int code);
  // The directory cannot be read: a search in it finds nothing, and names
  // it (once) as a directory it could not read, "Permission denied".
  void MakeUnreadable(const std::string& path);

  // True when the file or directory is there.
  bool Exists(const std::string& path);
  // The names Erase removed, in order, as they were passed.
  const std::vector<std::string>& Erased() const { return erased_; }
  // How often GetDir was asked for this drive, whether it has one or not.
  int GetDirCalls(char letter) const;

  std::uint8_t CurrentDrive() override;
  int GetDir(std::uint8_t drive, char* dir, std::size_t size) override;
  int FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) override;
  int FindNext(SearchRecord& rec) override;
  int Erase(const char* name) override;
  // A made-up host path for the record: "/D/WORK/A.BAK" for D:\WORK\A.BAK,
  // the last component under the name the entry was added with.
  bool HostPath(const char* name, std::string& path) override;
  // The unreadable directories searches met, by their made-up host paths.
  bool TakeUnreadDirectory(std::string& path, std::string& reason) override;

 private:
  struct Directory;
  struct Entry {
    std::string Name;
    std::uint8_t Attr;
    int RefuseCode;                        // DosOk: Erase goes ahead
    bool Gone;                             // kept in place so positions stay put
    std::unique_ptr<Directory> Contents;   // for directories other than "." and ".."
  };
  struct Directory {
    Directory* Parent;                     // nullptr for a root
    std::vector<Entry> Entries;
    std::string Unreadable;                // its made-up host path when it cannot be read
    bool Met = false;                      // a search met it unreadable
  };
  struct Drive {
    Directory Root;
    std::string CurrentDir;                // with its leading '\'
  };
  struct Search {
    Directory* Where;
    ElevenBytes Pattern;
    std::uint8_t Mask;
  };

  Drive& DriveOf(char letter);
  Directory& MakeDirectories(Drive& drive, const std::vector<std::string>& names);
  // Every directory but a root holds "." and ".." first.
  static std::unique_ptr<Directory> NewDirectory(Directory* parent);
  Entry& NewEntry(const std::string& path, std::uint8_t attr, Directory*& parent);
  Entry* EntryAt(const std::string& path);
  // The directory of `path` and its last component; a DOS error code.
  int Locate(const char* path, Directory*& where, std::string& last);
  // The made-up host path of the entry `name` in the directory part of `path`.
  std::string MadeUpPath(const char* path, const std::string& name);
  int Continue(std::uint32_t handle, std::uint32_t from, SearchRecord& rec);

  std::map<char, Drive> drives_;
  char current_ = 0;
  std::vector<Search> searches_;
  std::vector<std::string> erased_;
  std::vector<std::string> unread_;        // met unreadable, not yet taken
  std::map<int, int> getDirCalls_;
};

}  // namespace kolv
