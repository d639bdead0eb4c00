/*
 * Serves DOS searches, current directories, erasing and name lookups from Windows directories that
 * stand as drives. Locate walks a DOS path through the cached DirectoryTable of each directory on
 * the way and yields a host directory and an unresolved last name; NameHostPath goes the other
 * way. FindFirst relists its directory, keeps a Search in searches_ and puts its index and next
 * position in the caller's record, from which FindNext resumes. The other calls list a directory
 * only when it has no table yet.
 */
#include "platform/windows/windows_files.h"

#include <windows.h>

#include <cstring>

#include "base/text.h"
#include "platform/dos.h"
#include "platform/dos_match.h"
#include "platform/portable/host_name_cells.h"
#include "platform/portable/search_state.h"
#include "platform/windows/wide_text.h"

namespace kolv {
namespace {

// Paths longer than the old limit go with the prefix that lifts it.
std::wstring Win32Path(const std::wstring& path) {
  // MAX_PATH is 260, so the prefix starts at 248 characters, the length at which Windows stops
  // creating directories without it. The prefix also turns off path clean-up, so the path must
  // already be full and use backslashes.
  if (path.size() >= MAX_PATH - 12 && path.size() > 2 && path[1] == L':')
    return L"\\\\?\\" + path;
  return path;
}

std::wstring Join(const std::wstring& directory, const std::wstring& name) {
  // A drive root such as "C:\" brings its own backslash; "C:\A" needs one added.
  if (!directory.empty() && directory.back() == L'\\') return directory + name;
  return directory + L'\\' + name;
}

// Stops at three characters, so "C:\A\" becomes "C:\A" but "C:\" stays: "C:" alone would mean the
// drive's current directory.
std::wstring WithoutTrailingBackslash(std::wstring path) {
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

// An error not listed here, a sharing violation for one, counts as access denied.
int DosCodeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return DosFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return DosPathNotFound;
    default:
      return DosAccessDenied;
  }
}

// The system's message for a Win32 error, as one line of the record.
std::string SystemWords(DWORD error) {
  wchar_t* message = nullptr;
  // With ALLOCATE_BUFFER the call stores a pointer to its own buffer, hence the cast, and
  // LocalFree must release it. When it fails, the pointer stays null and the length zero, and the
  // result is empty.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring words(message != nullptr ? message : L"", length);
  LocalFree(message);
  // Line ends and other controls become blanks; the closing blanks and full
  // stop go, as in the host's other words.
  for (wchar_t& c : words)
    if (c < L' ' || c == 0x7F) c = L' ';
  while (!words.empty() && (words.back() == L' ' || words.back() == L'.')) words.pop_back();
  return Utf8FromWide(words);
}

}  // namespace

WindowsFiles::WindowsFiles(std::vector<WindowsDrive> drives, char current)
    : drives_(std::move(drives)), current_(UpperCaseChar(current)) {
  // One spelling for letters and paths: DriveOf compares letters exactly, and paths serve as keys
  // of tables_ and are compared with Root.
  for (WindowsDrive& drive : drives_) {
    drive.Letter = UpperCaseChar(drive.Letter);
    drive.Root = WithoutTrailingBackslash(drive.Root);
    drive.Current = WithoutTrailingBackslash(drive.Current);
  }
}

const WindowsDrive* WindowsFiles::DriveOf(char letter) const {
  for (const WindowsDrive& drive : drives_)
    if (drive.Letter == letter) return &drive;
  return nullptr;
}

// Null when the listing fails, with the reason in `code` if asked for. A table that was new is
// then dropped, so the next call tries again; an older one stays, because searches hold pointers
// to it.
DirectoryTable* WindowsFiles::TableOf(const std::wstring& path, bool isRoot, bool relist, int* code) {
  std::unique_ptr<DirectoryTable>& table = tables_[path];
  const bool fresh = table == nullptr;
  if (fresh) table = std::make_unique<DirectoryTable>();
  const int listed = fresh || relist ? table->Refresh(Win32Path(path), isRoot) : DosOk;
  if (code != nullptr) *code = listed;
  if (listed != DosOk) {
    if (fresh) tables_.erase(path);
    return nullptr;
  }
  return table.get();
}

std::uint8_t WindowsFiles::CurrentDrive() {
  // A is 0; 26 stands for a current directory that is on no lettered drive.
  return static_cast<std::uint8_t>(current_ >= 'A' && current_ <= 'Z' ? current_ - 'A' : 26);
}

// Drives count from 1 here, not from 0 as in CurrentDrive, so 3 is C. The result has neither drive
// nor leading backslash, and is empty at the root.
int WindowsFiles::GetDir(std::uint8_t drive, char* dir, std::size_t size) {
  if (drive < 1 || drive > 26) return DosInvalidDrive;
  const WindowsDrive* found = DriveOf(static_cast<char>('A' + drive - 1));
  if (found == nullptr) return DosInvalidDrive;
  // Also keeps the substr below from starting past the end, which would throw.
  if (found->Current.size() < found->Root.size()) return DosPathNotFound;
  // Each component under its DOS name, through the tables.
  std::string text;
  std::wstring at = found->Root;
  std::wstring rest = found->Current.substr(found->Root.size());
  std::size_t from = 0;
  while (from < rest.size()) {
    std::size_t end = rest.find(L'\\', from);
    if (end == std::wstring::npos) end = rest.size();
    // A root such as "D:\WORK" leaves a rest that begins with a backslash; the empty component
    // before it is skipped.
    if (end > from) {
      DirectoryTable* table = TableOf(at, at == found->Root, false);
      const TableEntry* entry =
          table == nullptr ? nullptr : table->FindHost(rest.substr(from, end - from));
      // DosAttributes takes the directory bit from a junction or link, so a current directory
      // below one ends here as path not found.
      if (entry == nullptr || !(entry->Attr & AttrDirectory)) return DosPathNotFound;
      if (!text.empty()) text += '\\';
      text += entry->Dos.Text;
      at = Join(at, entry->HostName);
    }
    from = end + 1;
  }
  // "\DIR\" must fit in a DOS path; a cut one could name another directory.
  if (text.size() + 2 > PathSize) return DosPathNotFound;
  CopyText(dir, size, text.c_str(), text.size() + 1);
  return DosOk;
}

// Walks all but the last component, which is handed back unchecked: it may be empty, a pattern or
// a name that does not exist, and the caller decides what that means.
int WindowsFiles::Locate(const char* path, std::wstring& directory, bool& isRoot,
                         std::string& last) {
  DosPath split = SplitDosPath(path);
  const WindowsDrive* drive = DriveOf(split.Drive != 0 ? split.Drive : current_);
  if (drive == nullptr) return DosPathNotFound;
  std::vector<std::string> names;
  if (!split.Absolute) {
    // The current directory as DOS names, so that it is walked like any path.
    char current[PathSize];
    int code = GetDir(static_cast<std::uint8_t>(drive->Letter - 'A' + 1), current, sizeof current);
    if (code != DosOk) return code == DosInvalidDrive ? DosPathNotFound : code;
    DosPath here = SplitDosPath(current);
    // The split sets the final component apart, but here it is a directory as well, so it goes
    // back on the walk.
    names = here.Directories;
    if (!here.Last.empty()) names.push_back(here.Last);
  }
  names.insert(names.end(), split.Directories.begin(), split.Directories.end());

  std::wstring at = drive->Root;
  for (const std::string& name : names) {
    // Both dot names are settled before the lookup; their table entries have no host name and
    // would be refused below.
    if (name == ".") continue;
    if (name == "..") {
      if (at == drive->Root) return DosPathNotFound;
      // From "C:\A" the cut leaves "C:", shorter than the root "C:\", so the root is taken. From
      // "C:\A\B" it leaves "C:\A".
      std::wstring up = at.substr(0, at.rfind(L'\\'));
      at = up.size() < drive->Root.size() ? drive->Root : up;
      continue;
    }
    if (HasWildcard(name)) return DosPathNotFound;
    DirectoryTable* table = TableOf(at, at == drive->Root, false);
    TableEntry* entry = table == nullptr ? nullptr : table->FindDos(name.c_str());
    // A junction or link is never entered.
    if (entry == nullptr || entry->HostName.empty() || !(entry->Attr & AttrDirectory) ||
        entry->Reparse)
      return DosPathNotFound;
    at = Join(at, entry->HostName);
  }
  directory = at;
  // TableOf passes this on to Refresh, which leaves "." and ".." out of a root's table.
  isRoot = at == drive->Root;
  last = split.Last;
  return DosOk;
}

// Nothing means the path does not exist; Unnamed means that it may exist but no drive and DOS
// names lead to it.
HostNamed WindowsFiles::NameHostPath(const char* path, std::string& dos) {
  const std::wstring wide = WideFromUtf8(path);
  if (wide.empty()) return HostNamed::Nothing;
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
                   error == ERROR_DIRECTORY
               ? HostNamed::Nothing
               : HostNamed::Unnamed;
  }
  std::wstring full(32768, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()),
                                        full.data(), nullptr);
  // When the buffer is too small the call returns the size it needs, so a length that is not below
  // the buffer's is a failure too.
  if (length == 0 || length >= full.size()) return HostNamed::Unnamed;
  full.resize(length);
  // A trailing separator, "." or ".." names the directory itself.
  const wchar_t lastTyped = wide.back();
  // Judged on the text as typed, because the full path has "." and ".." already resolved away.
  const std::size_t cut = wide.find_last_of(L"/\\");
  const std::wstring lastPart = cut == std::wstring::npos ? wide : wide.substr(cut + 1);
  const bool whole = lastTyped == L'/' || lastTyped == L'\\' || lastPart == L"." || lastPart == L"..";
  full = WithoutTrailingBackslash(full);

  const WindowsDrive* drive = nullptr;
  for (const WindowsDrive& candidate : drives_) {
    const std::wstring& root = candidate.Root;
    // The character after the root must be a separator: "C:\GAMES2" is not inside a root
    // "C:\GAMES".
    const bool inside = full.size() >= root.size() &&
                        SameHostName(std::wstring_view(full).substr(0, root.size()), root) &&
                        (full.size() == root.size() || root.back() == L'\\' ||
                         full[root.size()] == L'\\');
    // Roots may nest, and the longest wins: "C:\GAMES\X" lies in both "C:\" and "C:\GAMES" and
    // goes to the drive of the latter.
    if (inside && (drive == nullptr || root.size() > drive->Root.size())) drive = &candidate;
  }
  if (drive == nullptr) return HostNamed::Unnamed;
  std::vector<std::wstring> names;
  for (std::size_t from = drive->Root.size(); from < full.size();) {
    std::size_t end = full.find(L'\\', from);
    if (end == std::wstring::npos) end = full.size();
    if (end > from) names.push_back(full.substr(from, end - from));
    from = end + 1;
  }
  std::string form = std::string(1, drive->Letter) + ":\\";
  if (names.empty()) {
    dos = form;
    return HostNamed::Root;
  }
  std::wstring at = drive->Root;
  for (std::size_t i = 0; i < names.size(); ++i) {
    DirectoryTable* table = TableOf(at, at == drive->Root, false);
    // FindHost also takes the file system's short name, so either spelling leads to the same
    // entry.
    const TableEntry* entry = table == nullptr ? nullptr : table->FindHost(names[i]);
    if (entry == nullptr) return HostNamed::Unnamed;
    const bool last = i + 1 == names.size();
    const bool directory = (entry->Attr & AttrDirectory) != 0 && !entry->Reparse;
    // The directories on the way are entered as a search enters them.
    if (!last && !directory) return HostNamed::Unnamed;
    if (last && whole && !directory) return HostNamed::Unnamed;
    form += entry->Dos.Text;
    // A directory SRC ends as "C:\SRC\", a file README in it as "C:\SRC\README."; a name that has
    // a dot is left as it is.
    if (directory)
      form += '\\';
    else if (std::strchr(entry->Dos.Text, '.') == nullptr)
      form += '.';
    at = Join(at, entry->HostName);
  }
  dos = form;
  return HostNamed::Entry;
}

int WindowsFiles::FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) {
  std::wstring directory;
  bool isRoot = false;
  std::string last;
  int code = Locate(pattern, directory, isRoot, last);
  if (code != DosOk) return code;
  // Relisted so that files made since show up. Searches already under way on this table keep their
  // positions, since a relisting only appends.
  DirectoryTable* table = TableOf(directory, isRoot, true, &code);
  if (table == nullptr) {
    // Never passed over as an empty directory: said, once.
    if (code == DosAccessDenied && unreadMet_.insert(directory).second) unread_.push_back(directory);
    return DosPathNotFound;
  }
  Search search{table, mask, {}, readings_.ReadingOf(last)};
  ToElevenBytes(last.c_str(), last.size(), search.Pattern);
  // The new search's index is its handle. Appending leaves the handles in earlier records valid.
  searches_.push_back(search);
  return Continue(static_cast<std::uint32_t>(searches_.size() - 1), 0, rec);
}

int WindowsFiles::FindNext(SearchRecord& rec) {
  const SearchState state = SearchStateOf(rec);
  // The record is the caller's memory and may hold anything, so its index is checked before use.
  // The position needs no check: one past the end finds nothing.
  if (state.Start != OnlyStart || state.Index >= searches_.size()) return DosNoMoreFiles;
  return Continue(state.Index, state.Position, rec);
}

int WindowsFiles::Continue(std::uint32_t handle, std::uint32_t from, SearchRecord& rec) {
  const Search& search = searches_[handle];
  const std::vector<TableEntry>& entries = search.Table->Entries();
  for (std::uint32_t at = from; at < entries.size(); ++at) {
    const TableEntry& entry = entries[at];
    // The readings are compared only for entries with a host file, and only when the mask does not
    // ask for directories.
    if (entry.Gone || !AttributeSelected(entry.Attr, search.Mask) ||
        !ElevenBytesMatch(search.Pattern, entry.Eleven) ||
        (!entry.HostName.empty() && (search.Mask & AttrDirectory) == 0 &&
         !ReadingsAgreeOn(search, entry)))
      continue;
    // Stores the place after the hit: a match at 4 makes the next search start at 5.
    PutSearchState(rec, SearchState{OnlyStart, handle, 0, at + 1});
    rec.Attr = entry.Attr;
    rec.Time = entry.Time;
    rec.Date = entry.Date;
    rec.Size = entry.Size;
    CopyText(rec.Name, sizeof rec.Name, entry.Dos.Text, sizeof entry.Dos.Text);
    return DosOk;
  }
  // Leaves the record at the end, so that another FindNext does not give the last hit again.
  PutSearchState(rec, SearchState{OnlyStart, handle, 0, static_cast<std::uint32_t>(entries.size())});
  return DosNoMoreFiles;
}

bool WindowsFiles::ReadingsAgreeOn(const Search& search, const TableEntry& entry) const {
  if constexpr (!BothReadings) return true;
  const std::string host = Utf8FromWide(entry.HostName);
  const bool tailNamed = IsTailName(host, entry.Dos.Text);
  // The mark is looked up by volume and file index, so it goes with the file NameExactly was
  // given, not with its name.
  const bool named = tailNamed && search.Reading.Named &&
                     namedExactly_.count({search.Table->Volume(), entry.FileIndex}) != 0;
  return ReadingsAgree(search.Reading, host, tailNamed, named);
}

bool WindowsFiles::NameExactly(const char* name) {
  std::wstring directory;
  const TableEntry* entry = NamedEntry(name, directory);
  // NamedEntry finds entries that have gone as well, hence the second test.
  if (entry == nullptr || entry->Gone) return false;
  // NamedEntry has just made or used this table, so the lookup finds it and adds no empty one.
  namedExactly_.insert({tables_[directory]->Volume(), entry->FileIndex});
  return true;
}

// Clears the last error first, so that EraseErrorWords speaks of this call alone. It gives an
// empty text after a success, or when the name was not found without a Win32 call failing.
int WindowsFiles::Erase(const char* name) {
  eraseError_ = 0;
  const int code = EraseEntry(name);
  // A refusal of the service's own (a read-only file, a directory, a link
  // that opened as its target): the Win32 error that means the same.
  if (code != DosOk && code != DosFileNotFound && eraseError_ == 0)
    eraseError_ = code == DosPathNotFound ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
  return code;
}

std::string WindowsFiles::EraseErrorWords() {
  return eraseError_ == 0 ? std::string() : SystemWords(static_cast<DWORD>(eraseError_));
}

// Hands out one directory a call, oldest first. FindFirst queues only those refused with access
// denied, so the reason is that error's text.
bool WindowsFiles::TakeUnreadDirectory(std::string& path, std::string& reason) {
  if (unread_.empty()) return false;
  path = Utf8FromWide(unread_.front());
  reason = SystemWords(ERROR_ACCESS_DENIED);
  unread_.erase(unread_.begin());
  return true;
}

int WindowsFiles::EraseEntry(const char* name) {
  std::wstring directory;
  bool isRoot = false;
  std::string last;
  int code = Locate(name, directory, isRoot, last);
  if (code != DosOk) return code;
  if (last.empty() || HasWildcard(last)) return DosFileNotFound;
  DirectoryTable* table = TableOf(directory, isRoot, false);
  if (table == nullptr) return DosPathNotFound;
  TableEntry* entry = table->FindDos(last.c_str());
  if (entry == nullptr) return DosFileNotFound;
  // Refuses "." and "..", which have no host name, and real directories. A junction passes, as its
  // directory bit was taken away, and is erased as an entry of its own.
  if (entry->HostName.empty() || (entry->Attr & AttrDirectory)) return DosAccessDenied;

  // The entry itself, never what a junction or link points to; the check of
  // who it is and the delete go through this one handle.
  HANDLE file = CreateFileW(Win32Path(Join(directory, entry->HostName)).c_str(),
                            DELETE | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return DosCodeOf(eraseError_ = GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    code = DosCodeOf(eraseError_ = GetLastError());
    CloseHandle(file);
    return code;
  }
  // Joins the halves into the form the listing gave: high 1 and low 2 make 100000002h.
  const std::uint64_t index =
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  const bool reparse = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Tested before the identity, because a target with another index would be answered as file not
  // found instead of a refusal.
  if (entry->Reparse && !reparse) {
    // The handle is what the link points to (Wine opens a POSIX symbolic
    // link that way): deleting through it would delete the target.
    code = DosAccessDenied;
  } else if (info.dwVolumeSerialNumber != table->Volume() || index != entry->FileIndex) {
    code = DosFileNotFound;  // another file now has the name: left alone
  } else if (((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !reparse) ||
             (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    code = DosAccessDenied;
  } else {
    // This only marks the file; Windows removes it once its handles are closed, so the CloseHandle
    // below is part of the erase.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    code = SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)
               ? DosOk
               : DosCodeOf(eraseError_ = GetLastError());
  }
  CloseHandle(file);
  // Gone hides the entry from searches and from a plain FindDos but keeps its DOS name taken. The
  // other refusals leave the entry as it is.
  if (code == DosOk || code == DosFileNotFound) entry->Gone = code == DosOk;
  return code;
}

const TableEntry* WindowsFiles::NamedEntry(const char* name, std::wstring& directory) {
  bool isRoot = false;
  std::string last;
  if (Locate(name, directory, isRoot, last) != DosOk || last.empty()) return nullptr;
  DirectoryTable* table = TableOf(directory, isRoot, false);
  // Entries that have gone are looked up too, so HostPath and HostName still answer for a file
  // just erased.
  const TableEntry* entry = table == nullptr ? nullptr : table->FindDos(last.c_str(), true);
  return entry == nullptr || entry->HostName.empty() ? nullptr : entry;
}

bool WindowsFiles::HostPath(const char* name, std::string& path) {
  std::wstring directory;
  const TableEntry* entry = NamedEntry(name, directory);
  if (entry == nullptr) return false;
  // Joined without Win32Path, so a long path comes out without the prefix.
  path = Utf8FromWide(Join(directory, entry->HostName));
  return true;
}

bool WindowsFiles::HostName(const char* name, std::string& cells) {
  std::wstring directory;
  const TableEntry* entry = NamedEntry(name, directory);
  if (entry == nullptr) return false;
  cells = HostNameCells(Utf8FromWide(entry->HostName));
  return true;
}

WindowsFiles& DefaultWindowsFiles() {
  // Built at the first call and never deleted, so it can still be used while other statics are
  // being destroyed.
  static WindowsFiles* files = [] {
    std::vector<WindowsDrive> drives;
    const DWORD present = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
      // Bit 0 is drive A: a mask of 0Ch gives C and D.
      if (!(present & (1u << i))) continue;
      const wchar_t letter = static_cast<wchar_t>(L'A' + i);
      const wchar_t relative[] = {letter, L':', L'\0'};
      // Windows keeps a current directory for each drive.
      wchar_t current[32768];
      // A bare "C:" resolves to that drive's current directory; if the call fails, the root stands
      // in.
      DWORD length = GetFullPathNameW(relative, 32768, current, nullptr);
      std::wstring root = std::wstring(1, letter) + L":\\";
      drives.push_back(WindowsDrive{static_cast<char>('A' + i), root,
                                    length > 0 && length < 32768 ? current : root});
    }
    wchar_t here[32768];
    DWORD length = GetCurrentDirectoryW(32768, here);
    char current = '\0';
    // A network directory begins with two backslashes and has no letter; `current` then stays zero
    // and CurrentDrive reports 26.
    if (length >= 2 && length < 32768 && here[1] == L':')
      current = UpperCaseChar(static_cast<char>(here[0]));
    return new WindowsFiles(std::move(drives), current);
  }();
  return *files;
}

}  // namespace kolv
