#include "platform/host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "base/text.h"
#include "platform/dos_match.h"
#include "platform/host/host_directory.h"
#include "platform/host/host_record.h"

namespace kolv {
namespace {

// Searches that can go on at the same time. A walk needs one per level, and
// the path length bounds the levels; a search left unfinished is recycled
// when it is the longest unused.
constexpr std::size_t MaxSearches = 128;

struct DriveState {
  char Letter;
  std::string Root;
  std::string CurrentDir;
  HostTable* RootTable;
  HostTable* CurrentTable;
};

struct Search {
  HostTable* Table;
  const SearchRecord* Record;  // the record it was started in
  ElevenBytes Pattern;
  std::uint8_t Mask;
  bool Subdirectories;  // the entries of attribute exactly 10h alone, no dots
  bool Live;
  std::uint32_t Generation;
  std::uint64_t LastUse;
};

// What a search record's reserved bytes hold: the start it belongs to, the
// search and its generation, and the position in the directory.
struct SearchState {
  std::uint32_t Start;
  std::uint32_t Index;
  std::uint32_t Generation;
  std::uint32_t Position;
};
static_assert(sizeof(SearchState) <= sizeof(SearchRecord::Reserved));

// Counts starts over the whole process, so that a record of an earlier start
// never continues a search of this one.
std::uint32_t startCount;

std::vector<DriveState> drives;
char currentDrive;
std::vector<Search> searches;
std::vector<std::uint32_t> freeSearches;
std::uint32_t generations;
std::uint64_t useClock;
// The host's errno behind the last erase's failure, 0 for none.
int eraseError;

DriveState* FindDrive(char letter) {
  for (DriveState& drive : drives)
    if (drive.Letter == letter) return &drive;
  return nullptr;
}

HostTable* RootTableOf(DriveState& drive, int& code) {
  if (drive.RootTable == nullptr) drive.RootTable = ReadRootTable(drive.Root, code);
  return drive.RootTable;
}

// The drive's current directory, found by its host names and kept for the run.
HostTable* CurrentTableOf(DriveState& drive, int& code) {
  if (drive.CurrentTable != nullptr) return drive.CurrentTable;
  HostTable* table = RootTableOf(drive, code);
  std::size_t from = 0;
  while (table != nullptr && from <= drive.CurrentDir.size()) {
    std::size_t slash = drive.CurrentDir.find('/', from);
    if (slash == std::string::npos) slash = drive.CurrentDir.size();
    std::string component = drive.CurrentDir.substr(from, slash - from);
    from = slash + 1;
    if (component.empty() || component == ".") continue;
    std::uint32_t index = component == ".." ? NoEntry : FindHostName(table, component);
    if (index == NoEntry || !IsDirectoryEntry(table->Entries[index])) {
      code = DosPathNotFound;
      return nullptr;
    }
    table = ChildTable(table, index, code);
  }
  if (table == nullptr) return nullptr;
  KeepTable(table);
  drive.CurrentTable = table;
  return table;
}

// The directory a DOS path names, by short names from the drive's root or its
// current directory.
int ResolveDirectory(const DosPath& path, HostTable*& directory) {
  DriveState* drive = FindDrive(path.Drive != 0 ? path.Drive : currentDrive);
  if (drive == nullptr) return DosPathNotFound;
  int code = DosOk;
  HostTable* table = path.Absolute ? RootTableOf(*drive, code) : CurrentTableOf(*drive, code);
  for (const std::string& component : path.Directories) {
    if (table == nullptr) break;
    if (component == ".") continue;
    if (component == "..") {
      if (table->Parent == nullptr) return DosPathNotFound;
      table = table->Parent;
      continue;
    }
    if (HasWildcard(component)) return DosPathNotFound;
    std::uint32_t index = FindShortName(table, component);
    if (index == NoEntry || table->Entries[index].Gone || !IsDirectoryEntry(table->Entries[index]))
      return DosPathNotFound;
    table = ChildTable(table, index, code);
  }
  if (table == nullptr) return code;
  directory = table;
  return DosOk;
}

void PutState(SearchRecord& rec, const SearchState& state) {
  std::memset(rec.Reserved, 0, sizeof rec.Reserved);
  std::memcpy(rec.Reserved, &state, sizeof state);
}

// The live search the record belongs to, or nullptr.
Search* SearchOf(const SearchRecord& rec, SearchState& state) {
  std::memcpy(&state, rec.Reserved, sizeof state);
  if (state.Start != startCount || state.Index >= searches.size()) return nullptr;
  Search& search = searches[state.Index];
  return search.Live && search.Generation == state.Generation ? &search : nullptr;
}

void EndSearch(Search& search) {
  search.Live = false;
  RemoveSearch(search.Table);
  freeSearches.push_back(static_cast<std::uint32_t>(&search - &searches[0]));
}

// A free search; when all are in use, the one unused for longest is ended.
std::uint32_t NewSearch() {
  std::uint32_t index;
  if (!freeSearches.empty()) {
    index = freeSearches.back();
    freeSearches.pop_back();
  } else if (searches.size() < MaxSearches) {
    index = static_cast<std::uint32_t>(searches.size());
    searches.push_back(Search{});
  } else {
    index = 0;
    for (std::uint32_t i = 1; i < searches.size(); ++i)
      if (searches[i].LastUse < searches[index].LastUse) index = i;
    EndSearch(searches[index]);
    freeSearches.pop_back();
  }
  searches[index].Generation = ++generations;
  return index;
}

void PutEntry(SearchRecord& rec, const char* name, std::uint8_t attr, std::uint16_t time,
              std::uint16_t date, std::uint32_t size) {
  rec.Attr = attr;
  rec.Time = time;
  rec.Date = date;
  rec.Size = size;
  CopyText(rec.Name, sizeof rec.Name, name, 13);
}

// Before any lstat: what the listing and the name alone rule out.
bool MayBeSelected(const HostTable* table, const HostEntry& entry, std::uint8_t mask) {
  if (HostNameOf(table, entry)[0] == '.' && (mask & AttrHidden) == 0) return false;
  return entry.Stated || entry.ListedType != DT_DIR || (mask & AttrDirectory) != 0;
}

// Before any lstat, for a subdirectory search: a hidden name never has
// attribute 10h alone, nor does what the listing says is no directory (a
// file or a link always carries 20h); a directory still has to be looked at,
// as it may be a mount point.
bool MayBePlainSubdirectory(const HostTable* table, const HostEntry& entry) {
  return HostNameOf(table, entry)[0] != '.' && IsDirectoryEntry(entry);
}

// The next entry from `position` on that the search selects, into `rec`:
// DosOk, no more files, or too many open files when an entry could not be
// looked at for that.
int Advance(std::uint32_t index, SearchRecord& rec, std::uint32_t position) {
  Search& search = searches[index];
  HostTable* table = search.Table;
  search.LastUse = ++useClock;
  std::uint32_t dots = table->Parent != nullptr ? 2 : 0;
  if (search.Subdirectories) position = std::max(position, dots);
  auto end = dots + static_cast<std::uint32_t>(table->Entries.size());
  for (; position < end; ++position) {
    if (position < dots) {
      const char* name = position == 0 ? "." : "..";
      ElevenBytes eleven;
      ToElevenBytes(name, 3, eleven);
      if (!ElevenBytesMatch(search.Pattern, eleven) || !AttributeSelected(AttrDirectory, search.Mask))
        continue;
      const HostTable* of = position == 0 ? table : table->Parent;
      PutEntry(rec, name, AttrDirectory, of->Time, of->Date, 0);
    } else {
      std::uint32_t number = EntryAt(table, position - dots);
      const HostEntry& entry = table->Entries[number];
      if (entry.Gone || !entry.Named) continue;
      if (!ElevenBytesMatch(search.Pattern, entry.Eleven)) continue;
      if (search.Subdirectories ? !MayBePlainSubdirectory(table, entry)
                                : !MayBeSelected(table, entry, search.Mask))
        continue;
      int code = StatEntry(table, number);
      if (code == DosTooManyOpenFiles) return code;
      if (code != DosOk) continue;
      if (search.Subdirectories ? entry.Attr != AttrDirectory
                                : !AttributeSelected(entry.Attr, search.Mask))
        continue;
      char name[13];
      ShortNameOf(entry, name);
      PutEntry(rec, name, entry.Attr, entry.Time, entry.Date, entry.Size);
      // A file found by a file search may be listed and erased later by this
      // name: the table stays.
      if ((search.Mask & AttrDirectory) == 0 && (entry.Attr & AttrDirectory) == 0) KeepTable(table);
    }
    PutState(rec, SearchState{startCount, index, search.Generation, position + 1});
    return DosOk;
  }
  return DosNoMoreFiles;
}

int StartSearch(const char* pattern, std::uint8_t mask, bool subdirectories, SearchRecord& rec) {
  // The record is written, never read: a record on the stack holds whatever
  // was there, the bytes of a live search of a parent level among them. A
  // search started in this very record before is over (no other record is at
  // its place); one left in a copy goes on until it is recycled.
  for (Search& search : searches)
    if (search.Live && search.Record == &rec) EndSearch(search);
  PutState(rec, SearchState{0, 0, 0, 0});
  DosPath path = SplitDosPath(pattern);
  HostTable* directory = nullptr;
  int code = ResolveDirectory(path, directory);
  if (code == DosOk) code = RefreshTable(directory);
  if (code != DosOk) return code;
  std::uint32_t index = NewSearch();
  Search& search = searches[index];
  search.Table = directory;
  search.Record = &rec;
  search.Mask = mask;
  search.Subdirectories = subdirectories;
  search.Live = true;
  ToElevenBytes(path.Last.c_str(), path.Last.size(), search.Pattern);
  AddSearch(directory);
  code = Advance(index, rec, 0);
  if (code == DosOk) return code;
  EndSearch(search);
  return code == DosNoMoreFiles ? DosFileNotFound : code;
}

// A call that ran out of descriptors is tried once more after every kept
// one is closed: a directory is never taken for empty, or a file for not
// there, for lack of them.
int HostFindFirst(const char* pattern, std::uint8_t mask, bool subdirectories, SearchRecord& rec) {
  int code = StartSearch(pattern, mask, subdirectories, rec);
  if (code == DosTooManyOpenFiles) {
    ReleaseDescriptors();
    code = StartSearch(pattern, mask, subdirectories, rec);
  }
  EndTableWork();
  return code;
}

int HostFindNext(SearchRecord& rec, bool subdirectories) {
  SearchState state;
  Search* search = SearchOf(rec, state);
  if (search == nullptr || search->Subdirectories != subdirectories) return DosNoMoreFiles;
  int code = Advance(state.Index, rec, state.Position);
  if (code == DosTooManyOpenFiles) {
    ReleaseDescriptors();
    code = Advance(state.Index, rec, state.Position);
  }
  if (code != DosOk) EndSearch(*search);
  EndTableWork();
  return code;
}

int EraseErrorCode(int error, bool directoryPresent) {
  eraseError = error;
  if (error == ENOENT) return directoryPresent ? DosFileNotFound : DosPathNotFound;
  return DirectoryErrorCode(error);
}

// Removes the entry through a descriptor of its directory when it is still
// the one that was listed under its name.
int EraseThrough(int descriptor, const HostTable* table, std::uint32_t index) {
  eraseError = 0;
  const HostEntry& entry = table->Entries[index];
  const char* name = HostNameOf(table, entry);
  struct statx st;
  if (!StatxAt(descriptor, name, st)) return EraseErrorCode(errno, true);
  if (!SameEntry(table, index, st)) return DosFileNotFound;
  if (S_ISDIR(st.stx_mode) || (S_ISREG(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0))
    return DosAccessDenied;
  if (unlinkat(descriptor, name, 0) == 0) return DosOk;
  int error = errno;
  struct stat directory;
  bool present = fstat(descriptor, &directory) == 0 && directory.st_nlink > 0;
  return EraseErrorCode(error, present);
}

int EraseEntry(HostTable* table, std::uint32_t index) {
  int code = DosOk;
  bool reused = false;
  int descriptor = EraseDescriptor(table, reused, code);
  if (descriptor < 0) {
    eraseError = errno;
    return code;
  }
  code = EraseThrough(descriptor, table, index);
  if (code != DosOk && reused) {
    // The directory kept from the last erase may not be where its path leads
    // now: what failed there is tried again on the path.
    DropEraseDescriptor();
    code = DosOk;
    descriptor = EraseDescriptor(table, reused, code);
    if (descriptor < 0) {
      eraseError = errno;
      return code;
    }
    code = EraseThrough(descriptor, table, index);
  }
  // Erased, or not what was listed any more: the name stays taken, and the
  // directory is read again before it is searched again.
  if (code == DosOk || code == DosFileNotFound) {
    table->Entries[index].Gone = true;
    table->Stale = true;
    KeepTable(table);
  }
  return code;
}

int EraseNamed(const DosPath& path) {
  eraseError = 0;
  HostTable* directory = nullptr;
  int code = ResolveDirectory(path, directory);
  if (code != DosOk) return code;
  std::uint32_t index = FindShortName(directory, path.Last);
  return index == NoEntry || directory->Entries[index].Gone ? DosFileNotFound
                                                            : EraseEntry(directory, index);
}

int HostErase(const char* name) {
  DosPath path = SplitDosPath(name);
  int code = EraseNamed(path);
  if (code == DosTooManyOpenFiles) {
    ReleaseDescriptors();
    code = EraseNamed(path);
  }
  EndTableWork();
  return code;
}

bool HostPathOfName(const char* name, std::string& hostPath) {
  DosPath path = SplitDosPath(name);
  HostTable* directory = nullptr;
  std::uint32_t index = NoEntry;
  if (ResolveDirectory(path, directory) == DosOk) index = FindShortName(directory, path.Last);
  if (index != NoEntry) hostPath = HostPathOf(directory, index);
  EndTableWork();
  return index != NoEntry;
}

int HostGetDir(std::uint8_t number, char* dir, std::size_t size) {
  char letter = number == 0 ? currentDrive : static_cast<char>('A' + number - 1);
  DriveState* drive = number > 26 ? nullptr : FindDrive(letter);
  if (drive == nullptr) return DosInvalidDrive;
  int code = DosOk;
  HostTable* table = CurrentTableOf(*drive, code);
  if (table == nullptr && code == DosTooManyOpenFiles) {
    ReleaseDescriptors();
    table = CurrentTableOf(*drive, code);
  }
  EndTableWork();
  if (table == nullptr) return code == DosTooManyOpenFiles ? code : DosPathNotFound;
  std::string form;
  for (; table->Parent != nullptr; table = table->Parent) {
    char text[13];
    ShortNameOf(table->Parent->Entries[table->EntryInParent], text);
    std::string name = text;
    form = form.empty() ? name : name + "\\" + form;
  }
  // A path that does not fit is never cut: a cut one could name another directory.
  if ((!form.empty() && form.size() + 2 > PathSize) || form.size() >= size) return DosPathNotFound;
  CopyText(dir, size, form.c_str(), form.size() + 1);
  return DosOk;
}

struct HostFileServices final : FileServices {
  std::uint8_t CurrentDrive() override { return static_cast<std::uint8_t>(currentDrive - 'A'); }
  int GetDir(std::uint8_t drive, char* dir, std::size_t size) override {
    return HostGetDir(drive, dir, size);
  }
  int FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) override {
    return HostFindFirst(pattern, mask, false, rec);
  }
  int FindNext(SearchRecord& rec) override { return HostFindNext(rec, false); }
  int FindFirstSubdirectory(const char* pattern, SearchRecord& rec) override {
    return HostFindFirst(pattern, AttrHidden | AttrSystem | AttrDirectory, true, rec);
  }
  int FindNextSubdirectory(SearchRecord& rec) override { return HostFindNext(rec, true); }
  int Erase(const char* name) override { return HostErase(name); }
  bool HostPath(const char* name, std::string& path) override { return HostPathOfName(name, path); }
  int EraseError() override { return eraseError; }
};

HostFileServices services;

}  // namespace

FileServices& StartHostFiles(std::vector<HostDrive> given, char current) {
  ForgetTables();
  searches.clear();
  freeSearches.clear();
  generations = 0;
  useClock = 0;
  ++startCount;
  drives.clear();
  for (HostDrive& drive : given)
    drives.push_back(DriveState{UpperCaseChar(drive.Letter), std::move(drive.Root),
                                std::move(drive.CurrentDir), nullptr, nullptr});
  currentDrive = UpperCaseChar(current);
  return services;
}

FileServices& DefaultHostFiles() {
  // A working directory that cannot be named (removed, or beyond PATH_MAX)
  // gets a path that never resolves: GetDir then says "path not found".
  char cwd[PATH_MAX];
  std::string current = getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd + 1) : "..";
  return StartHostFiles({HostDrive{'C', "/", current}}, 'C');
}

HostFilesUsage HostFilesInUse() {
  TableCounts counts = CountTables();
  return HostFilesUsage{counts.Tables, counts.Entries, searches.size() - freeSearches.size(),
                        counts.Descriptors};
}

}  // namespace kolv
