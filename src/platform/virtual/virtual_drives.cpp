/*
 * Keeps each drive as a tree of directories in memory and answers DOS-style calls from it. Locate
 * turns a path into a directory and a last component, and the lookups, searches and erasures start
 * from that pair. Removed entries are only marked Gone, so a position held by a running search
 * stays right. FindFirst files a Search in searches_ and Continue writes its index and next
 * position into the caller's record, from which FindNext resumes. A drive has to be added before a
 * builder call can name it.
 */
#include "platform/virtual/virtual_drives.h"

#include <cstring>
#include <stdexcept>

#include "base/text.h"
#include "platform/dos_match.h"
#include "platform/portable/search_state.h"

namespace kolv {
namespace {

// Names are compared in the eleven-byte form that searches also match in, so lookup and search
// agree on which names are the same.
bool SameName(const std::string& a, const std::string& b) {
  ElevenBytes x, y;
  ToElevenBytes(a.c_str(), a.size(), x);
  ToElevenBytes(b.c_str(), b.size(), y);
  return std::memcmp(x, y, 11) == 0;
}

bool IsDotName(const std::string& name) { return name == "." || name == ".."; }

}  // namespace

VirtualDrives::VirtualDrives() = default;
VirtualDrives::~VirtualDrives() = default;

void VirtualDrives::AddDrive(char letter, const std::string& currentDir) {
  char upper = UpperCaseChar(letter);
  if (upper < 'A' || upper > 'Z' || drives_.count(upper) != 0)
    throw std::logic_error("AddDrive: not a new drive letter");
  // Indexing the map creates the drive, which SetCurrentDirectory below needs to find; the null
  // Parent is what makes Locate refuse ".." at the root.
  drives_[upper].Root.Parent = nullptr;
  if (current_ == 0) current_ = upper;
  SetCurrentDirectory(upper, currentDir);
}

void VirtualDrives::SetCurrentDrive(char letter) {
  DriveOf(letter);
  current_ = UpperCaseChar(letter);
}

void VirtualDrives::SetCurrentDirectory(char letter, const std::string& dir) {
  Drive& drive = DriveOf(letter);
  DosPath path = SplitDosPath(dir.c_str());
  if (!path.Absolute || path.Drive != 0)
    throw std::logic_error("SetCurrentDirectory: not an absolute path without drive");
  // The split sets the final component apart, but here it is a directory too: \WORK\DATA arrives
  // as WORK and DATA and both are made. For the root it is empty and nothing is added.
  if (!path.Last.empty()) path.Directories.push_back(path.Last);
  MakeDirectories(drive, path.Directories);
  drive.CurrentDir = dir;
}

void VirtualDrives::AddFile(const std::string& path, std::uint8_t attr) {
  Directory* parent = nullptr;
  NewEntry(path, attr, parent);
}

void VirtualDrives::AddDirectory(const std::string& path, std::uint8_t attr) {
  Directory* parent = nullptr;
  Entry& entry = NewEntry(path, attr | AttrDirectory, parent);
  // Path walking recognises a directory by its Contents, not by its attribute bit. NewEntry hands
  // back the parent so that ".." can lead there.
  entry.Contents = NewDirectory(parent);
}

void VirtualDrives::SetAttributes(const std::string& path, std::uint8_t attr) {
  Entry* entry = EntryAt(path);
  if (entry == nullptr) throw std::logic_error("SetAttributes: no such entry " + path);
  entry->Attr = attr;
}

void VirtualDrives::RemoveEntry(const std::string& path) {
  Entry* entry = EntryAt(path);
  if (entry == nullptr) throw std::logic_error("RemoveEntry: no such entry " + path);
  // The entry also keeps its Contents, so a search whose Where points into a removed directory
  // still has a live object behind it.
  entry->Gone = true;
}

void VirtualDrives::RefuseErase(const std::string& path, int code) {
  Entry* entry = EntryAt(path);
  if (entry == nullptr) throw std::logic_error("RefuseErase: no such entry " + path);
  entry->RefuseCode = code;
}

void VirtualDrives::MakeUnreadable(const std::string& path) {
  Entry* entry = EntryAt(path);
  if (entry == nullptr || !entry->Contents)
    throw std::logic_error("MakeUnreadable: no such directory " + path);
  // The stored path doubles as the flag: it always holds at least a slash and the name, so a
  // non-empty string means unreadable.
  entry->Contents->Unreadable = MadeUpPath(path.c_str(), entry->Name);
}

bool VirtualDrives::Exists(const std::string& path) {
  DosPath split = SplitDosPath(path.c_str());
  // A root has no entry of its own, so a bare drive is looked up in the drive map; without a
  // letter the answer is false.
  if (split.Directories.empty() && split.Last.empty()) return drives_.count(split.Drive) != 0;
  return EntryAt(path) != nullptr;
}

int VirtualDrives::GetDirCalls(char letter) const {
  // Maps a letter to GetDir's numbering, where A is 1: 'D' is 44h, less 40h gives 4.
  auto found = getDirCalls_.find(UpperCaseChar(letter) - 0x40);
  return found == getDirCalls_.end() ? 0 : found->second;
}

std::uint8_t VirtualDrives::CurrentDrive() {
  // Counts from 0 for A, unlike the number GetDir takes; 0 also stands when no drive has been
  // added.
  return static_cast<std::uint8_t>(current_ == 0 ? 0 : current_ - 'A');
}

int VirtualDrives::GetDir(std::uint8_t drive, char* dir, std::size_t size) {
  ++getDirCalls_[drive];
  // Drive 0 is refused, not read as the current drive. Number 4 becomes 'A' + 4 - 1, which is 'D'.
  if (drive < 1 || drive > 26) return DosInvalidDrive;
  auto found = drives_.find(static_cast<char>('A' + drive - 1));
  if (found == drives_.end()) return DosInvalidDrive;
  // Without its leading '\'; cut at the caller's size like a DOS buffer.
  const std::string& text = found->second.CurrentDir;
  std::size_t from = text.empty() ? 0 : 1;
  CopyText(dir, size, text.c_str() + from, text.size() - from);
  return DosOk;
}

int VirtualDrives::FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) {
  Directory* where = nullptr;
  std::string last;
  int code = Locate(pattern, where, last);
  if (code != DosOk) return code;
  if (!where->Unreadable.empty()) {
    // Met is never reset, so a directory is queued once even if it is searched again after its
    // path was taken.
    if (!where->Met) unread_.push_back(where->Unreadable);
    where->Met = true;
    return DosAccessDenied;
  }
  // Where may be kept as a pointer because directories live in map nodes or behind unique_ptr, so
  // growing an Entries vector does not move them. Searches are never dropped, which keeps each
  // index valid as a handle.
  Search search{where, {}, mask};
  ToElevenBytes(last.c_str(), last.size(), search.Pattern);
  searches_.push_back(search);
  return Continue(static_cast<std::uint32_t>(searches_.size() - 1), 0, rec);
}

int VirtualDrives::FindNext(SearchRecord& rec) {
  const SearchState state = SearchStateOf(rec);
  // A record whose state is not of this kind, or whose index names no search, simply ends the
  // search.
  if (state.Start != OnlyStart || state.Index >= searches_.size()) return DosNoMoreFiles;
  return Continue(state.Index, state.Position, rec);
}

int VirtualDrives::Erase(const char* name) {
  Directory* where = nullptr;
  std::string last;
  int code = Locate(name, where, last);
  if (code != DosOk) return code;
  if (HasWildcard(last)) return DosFileNotFound;
  // The first live entry of that name decides. A code set by RefuseErase comes before the
  // attribute rules, a volume label counts as not found, and a read-only entry or a directory is
  // denied.
  for (Entry& entry : where->Entries) {
    if (entry.Gone || IsDotName(entry.Name) || !SameName(entry.Name, last)) continue;
    if (entry.RefuseCode != DosOk) return entry.RefuseCode;
    if (entry.Attr & AttrVolume) return DosFileNotFound;
    if (entry.Attr & (AttrReadOnly | AttrDirectory)) return DosAccessDenied;
    entry.Gone = true;
    erased_.push_back(name);
    return DosOk;
  }
  return DosFileNotFound;
}

bool VirtualDrives::HostPath(const char* name, std::string& path) {
  Directory* where = nullptr;
  std::string last;
  if (Locate(name, where, last) != DosOk) return false;
  for (const Entry& entry : where->Entries) {
    // Gone is not tested here, so a path can still be had for an entry after it was erased.
    if (IsDotName(entry.Name) || !SameName(entry.Name, last)) continue;
    path = MadeUpPath(name, entry.Name);
    return true;
  }
  return false;
}

bool VirtualDrives::TakeUnreadDirectory(std::string& path, std::string& reason) {
  if (unread_.empty()) return false;
  path = unread_.front();
  reason = "Permission denied";
  unread_.erase(unread_.begin());
  return true;
}

std::string VirtualDrives::MadeUpPath(const char* path, const std::string& name) {
  DosPath split = SplitDosPath(path);
  std::vector<std::string> names;
  // A relative path is put behind the drive's current directory: with \WORK current on D, D:A.BAK
  // gives /D/WORK/A.BAK.
  if (!split.Absolute) {
    DosPath current = SplitDosPath(DriveOf(split.Drive != 0 ? split.Drive : current_).CurrentDir.c_str());
    names = current.Directories;
    if (!current.Last.empty()) names.push_back(current.Last);
  }
  names.insert(names.end(), split.Directories.begin(), split.Directories.end());
  std::string made = std::string("/") + (split.Drive != 0 ? split.Drive : current_);
  for (const std::string& directory : names) made += "/" + directory;
  return made + "/" + name;
}

VirtualDrives::Drive& VirtualDrives::DriveOf(char letter) {
  auto found = drives_.find(UpperCaseChar(letter));
  if (found == drives_.end()) throw std::logic_error(std::string("no drive ") + letter);
  return found->second;
}

std::unique_ptr<VirtualDrives::Directory> VirtualDrives::NewDirectory(Directory* parent) {
  auto made = std::make_unique<Directory>();
  made->Parent = parent;
  // The dot entries have no Contents, so a search can list them while Locate handles both names
  // itself.
  made->Entries.push_back(Entry{".", AttrDirectory, DosOk, false, nullptr});
  made->Entries.push_back(Entry{"..", AttrDirectory, DosOk, false, nullptr});
  return made;
}

VirtualDrives::Directory& VirtualDrives::MakeDirectories(Drive& drive,
                                                         const std::vector<std::string>& names) {
  Directory* at = &drive.Root;
  for (const std::string& name : names) {
    Entry* found = nullptr;
    for (Entry& entry : at->Entries)
      if (!entry.Gone && entry.Contents && SameName(entry.Name, name)) found = &entry;
    if (found == nullptr) {
      at->Entries.push_back(Entry{name, AttrDirectory, DosOk, false, NewDirectory(at)});
      // The push may have moved the entries, so the pointer is taken from the vector afterwards.
      found = &at->Entries.back();
    }
    at = found->Contents.get();
  }
  return *at;
}

VirtualDrives::Entry& VirtualDrives::NewEntry(const std::string& path, std::uint8_t attr,
                                              Directory*& parent) {
  DosPath split = SplitDosPath(path.c_str());
  if (split.Drive == 0 || !split.Absolute || split.Last.empty())
    throw std::logic_error("not a whole path to an entry: " + path);
  // Checked before any directory is made, so a duplicate leaves the tree as it was.
  if (EntryAt(path) != nullptr) throw std::logic_error("entry exists already: " + path);
  // The name as the test wrote it, not upper-cased by the split.
  std::string name = path.substr(path.rfind('\\') + 1);
  parent = &MakeDirectories(DriveOf(split.Drive), split.Directories);
  parent->Entries.push_back(Entry{name, attr, DosOk, false, nullptr});
  // The reference holds only until the next entry is added to the same directory.
  return parent->Entries.back();
}

VirtualDrives::Entry* VirtualDrives::EntryAt(const std::string& path) {
  Directory* where = nullptr;
  std::string last;
  if (Locate(path.c_str(), where, last) != DosOk) return nullptr;
  for (Entry& entry : where->Entries)
    if (!entry.Gone && !IsDotName(entry.Name) && SameName(entry.Name, last)) return &entry;
  return nullptr;
}

// The last component is not looked up, so it may be a wildcard or a missing name; `where` and
// `last` are set only on DosOk. With \WORK\DATA current, ..\OLD\X.BAK walks WORK, DATA, .., OLD
// and ends in \WORK\OLD with X.BAK as `last`.
int VirtualDrives::Locate(const char* path, Directory*& where, std::string& last) {
  DosPath split = SplitDosPath(path);
  auto drive = drives_.find(split.Drive != 0 ? split.Drive : current_);
  if (drive == drives_.end()) return DosPathNotFound;
  std::vector<std::string> names;
  if (!split.Absolute) {
    DosPath current = SplitDosPath(drive->second.CurrentDir.c_str());
    names = current.Directories;
    if (!current.Last.empty()) names.push_back(current.Last);
  }
  names.insert(names.end(), split.Directories.begin(), split.Directories.end());

  // The root has no parent; a wildcard never stands in a directory's name.
  Directory* at = &drive->second.Root;
  for (const std::string& name : names) {
    if (name == ".") continue;
    if (name == "..") {
      if (at->Parent == nullptr) return DosPathNotFound;
      at = at->Parent;
      continue;
    }
    if (HasWildcard(name)) return DosPathNotFound;
    Directory* next = nullptr;
    for (Entry& entry : at->Entries)
      if (!entry.Gone && entry.Contents && SameName(entry.Name, name)) next = entry.Contents.get();
    if (next == nullptr) return DosPathNotFound;
    at = next;
  }
  where = at;
  last = split.Last;
  return DosOk;
}

int VirtualDrives::Continue(std::uint32_t handle, std::uint32_t from, SearchRecord& rec) {
  const Search& search = searches_[handle];
  const std::vector<Entry>& entries = search.Where->Entries;
  for (std::uint32_t at = from; at < entries.size(); ++at) {
    const Entry& entry = entries[at];
    if (entry.Gone || !AttributeSelected(entry.Attr, search.Mask)) continue;
    ElevenBytes name;
    ToElevenBytes(entry.Name.c_str(), entry.Name.size(), name);
    if (!ElevenBytesMatch(search.Pattern, name)) continue;
    // The next position is one past the match: after a hit at index 2 the record holds 3. Were
    // entry 2 really taken out, the old entry 3 would slide to 2 and be skipped.
    PutSearchState(rec, SearchState{OnlyStart, handle, 0, at + 1});
    rec.Attr = entry.Attr;
    rec.Time = 0;
    rec.Date = 0;
    rec.Size = 0;
    CopyText(rec.Name, sizeof rec.Name, entry.Name.c_str(), entry.Name.size());
    return DosOk;
  }
  // The position is left at the present end, so another FindNext finds nothing unless entries were
  // added since.
  PutSearchState(rec, SearchState{OnlyStart, handle, 0, static_cast<std::uint32_t>(entries.size())});
  return DosNoMoreFiles;
}

}  // namespace kolv
