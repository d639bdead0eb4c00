#include "platform/linux/files/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "platform/dos.h"
#include "platform/dos_match.h"
#include "platform/linux/files/erase.h"
#include "platform/linux/files/identity.h"
#include "platform/linux/files/private_name.h"
#include "platform/linux/files/short_name_index.h"
#include "platform/linux/files/table_store.h"
#include "platform/linux/files/trash_take.h"
#include "platform/linux/host_record.h"
#include "platform/portable/host_name_cells.h"
#include "platform/portable/pattern_readings.h"
#include "platform/portable/search_state.h"

namespace kolv {
namespace {

// What a host path names when the look at it, or at the directory it is in,
// failed with `error`: a lack of permission says nothing of its existence.
HostNamed NotLookedAt(int error) {
  return error == EACCES || error == EPERM ? HostNamed::Unreadable : HostNamed::Unnamed;
}

// Searches that can go on at the same time. A walk needs one per level, and
// the path length bounds the levels (each takes two characters at least);
// a search left unfinished is recycled when it is the longest unused.
constexpr std::size_t MaxSearches = PathSize;

void PutEntry(SearchRecord& rec, const char* name, std::uint8_t attr, std::uint16_t time,
              std::uint16_t date, std::uint32_t size) {
  rec.Attr = attr;
  rec.Time = time;
  rec.Date = date;
  rec.Size = size;
  CopyText(rec.Name, sizeof rec.Name, name, NameSize);
}

// The short names from the drive's root down to the table's directory,
// separated by '\\'; empty for the root.
std::string DosDirectoryOf(const HostTable* table) {
  std::string form;
  for (; table->Parent != nullptr; table = table->Parent) {
    char text[NameSize];
    ShortNameOf(table->Parent->Entries[table->EntryInParent], text);
    std::string name = text;
    form = form.empty() ? name : name + "\\" + form;
  }
  return form;
}

// True when a directory on the way down `levels` names to the table has
// gone: the names no longer lead there.
bool GoneOnTheWay(const HostTable* table, std::size_t levels) {
  for (; levels > 0; --levels, table = table->Parent)
    if (table->Parent->Entries[table->EntryInParent].Gone) return true;
  return false;
}

// A call's DOS code: a table found, or why not.
int CodeOf(int code) { return code; }
int CodeOf(const TableResult& result) { return result.Table != nullptr ? DosOk : result.Code; }

// A call that ran out of descriptors is tried once more after every kept
// one is closed, the read-ahead's too: a directory is never taken for empty,
// or a file for not there, for lack of them.
template <typename Call>
auto RetryWithDescriptorsFreed(TableStore& tables, Call call) {
  auto result = call();
  if (CodeOf(result) == DosTooManyOpenFiles) {
    tables.ReleaseDescriptors();
    result = call();
  }
  return result;
}

// The file services on the host drives: every table, search and descriptor
// of the run is this object's.
class HostFiles final : public FileServices {
 public:
  HostFiles(std::vector<HostDrive> drives, char currentDrive, std::uint32_t start, PoolSize readAhead,
            bool trash);

  std::uint8_t CurrentDrive() override { return static_cast<std::uint8_t>(currentDrive_ - 'A'); }
  int GetDir(std::uint8_t drive, char* dir, std::size_t size) override;
  int FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) override {
    return First(pattern, mask, false, rec);
  }
  int FindNext(SearchRecord& rec) override { return Next(rec, false); }
  int FindFirstSubdirectory(const char* pattern, SearchRecord& rec) override {
    return First(pattern, AttrHidden | AttrSystem | AttrDirectory, true, rec);
  }
  int FindNextSubdirectory(SearchRecord& rec) override { return Next(rec, true); }
  int Erase(const char* name) override;
  bool HostPath(const char* name, std::string& path) override;
  bool HostName(const char* name, std::string& cells) override;
  int EraseError() override { return eraseError_; }
  std::string EraseErrorWords() override {
    if (trash_) return trash_->Why();
    return eraseUnmoved_ ? "cannot remove safely: " + std::string(std::strerror(eraseError_)) : std::string();
  }
  bool TakeUnreadDirectory(std::string& path, std::string& reason) override;
  bool Trashing() const override { return trash_ != nullptr; }
  std::string TrashedTo() override { return trash_ ? trash_->To() : std::string(); }
  HostNamed NameHostPath(const char* path, std::string& dos) override;
  void ReadPattern(const char* pattern, bool caseExact) override {
    readings_.Add(pattern, caseExact);
  }
  bool NameExactly(const char* name) override;
  bool InsideTrash(const char* pattern) override;

  HostFilesUsage Usage() const;
  void WaitForReadAhead() { tables_.WaitForReadAhead(); }

 private:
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
    SearchReading Reading;
    std::uint8_t Mask;
    bool Subdirectories;  // the entries of attribute exactly 10h alone, no dots
    bool Live;
    std::uint32_t Generation;
    std::uint64_t LastUse;
  };

  DriveState* FindDrive(char letter);
  TableResult RootTableOf(DriveState& drive);
  TableResult CurrentTableOf(DriveState& drive);
  TableResult TableByHostNames(DriveState& drive, const std::string& relative);
  TableResult ResolveDirectory(const DosPath& path, bool searching = false);
  TableResult ResolvedPrefix(const DriveState& drive, const DosPath& path, std::size_t& shared);
  Search* SearchOf(const SearchRecord& rec, SearchState& state);
  void EndSearch(Search& search);
  std::uint32_t NewSearch();
  int Advance(std::uint32_t index, SearchRecord& rec, std::uint32_t position);
  int StartSearch(const char* pattern, std::uint8_t mask, bool subdirectories, SearchRecord& rec);
  int First(const char* pattern, std::uint8_t mask, bool subdirectories, SearchRecord& rec);
  int Next(SearchRecord& rec, bool subdirectories);
  int EraseNamed(const DosPath& path);
  bool ReadingsAgreeOn(const Search& search, const HostTable* table, std::uint32_t number) const;
  bool IsTrashEntry(const HostTable* table, std::uint32_t index) const;
  bool InsideTrash(const HostTable* table) const;
  void NoteUnread(const std::string& path, int error);
  const std::string* ResolvedDirectory(const std::string& path);
  HostTable* DirectoryOfName(const char* name, std::string& last);

  // The names of the last path resolved by names alone, and its drive: the
  // table it led to is the store's remembered one.
  struct Resolved {
    char Drive = 0;
    bool Absolute = false;
    std::vector<std::string> Names;
  };

  // The directory of the last host name or path asked for, while it is the
  // store's remembered table: the list asks for the names and paths of one
  // directory's files one after another, each then found in its table alone.
  struct NamedDirectory {
    std::string Text;  // the DOS text before the name's last backslash
    HostTable* Table = nullptr;
    std::uint64_t Serial = 0;  // the table's, so that another at its address is not taken for it
    std::size_t Levels = 0;    // the names it was resolved by
    std::string HostPath;      // its host path and a '/', once asked for
  };

  TableStore tables_;
  Resolved last_;
  DosPath searched_{0, false, {}, {}};  // the pattern a search was last started with, split
  NamedDirectory named_;
  int eraseError_ = 0;         // the host's error number behind the last erase's failure
  bool eraseUnmoved_ = false;  // the last erase's file could not be renamed
  CopyingRenames copyingRenames_;
  std::vector<DriveState> drives_;
  char currentDrive_;
  // This start's number: a record of an earlier start never continues a
  // search of this one.
  std::uint32_t start_;
  std::vector<Search> searches_;
  std::vector<std::uint32_t> freeSearches_;
  std::uint32_t generations_ = 0;
  std::uint64_t useClock_ = 0;
  std::unique_ptr<TrashTaker> trash_;  // when Erase takes files into the trash
  // The directories searches could not read whole, each once: those not
  // yet taken, with the host's error number, and every one met.
  std::deque<std::pair<std::string, int>> unread_;
  std::unordered_set<std::string> unreadMet_;
  PatternReadings readings_;
  std::set<std::pair<dev_t, ino_t>> namedExactly_;  // the entries words named, by identity
  // The host directory each directory text of a host path resolved to: the
  // working directory is the run's, so a text means the same directory all
  // run, and a shell's glob names thousands of files in one.
  std::unordered_map<std::string, std::string> resolvedDirectories_;
};

HostFiles::HostFiles(std::vector<HostDrive> drives, char currentDrive, std::uint32_t start,
                     PoolSize readAhead, bool trash)
    : tables_(readAhead), currentDrive_(UpperCaseChar(currentDrive)),
      start_(start), trash_(trash ? std::make_unique<TrashTaker>() : nullptr) {
  for (HostDrive& drive : drives)
    drives_.push_back(DriveState{UpperCaseChar(drive.Letter), std::move(drive.Root),
                                 std::move(drive.CurrentDir), nullptr, nullptr});
}

HostFiles::DriveState* HostFiles::FindDrive(char letter) {
  for (DriveState& drive : drives_)
    if (drive.Letter == letter) return &drive;
  return nullptr;
}

TableResult HostFiles::RootTableOf(DriveState& drive) {
  if (drive.RootTable != nullptr) return TableResult{drive.RootTable, DosOk};
  TableResult root = tables_.ReadRoot(drive.Root);
  drive.RootTable = root.Table;
  return root;
}

// The directory below the drive's root that a relative host path (its
// components separated by '/') names, by host names.
TableResult HostFiles::TableByHostNames(DriveState& drive, const std::string& relative) {
  TableResult at = RootTableOf(drive);
  std::size_t from = 0;
  while (at.Table != nullptr && from <= relative.size()) {
    std::size_t slash = relative.find('/', from);
    if (slash == std::string::npos) slash = relative.size();
    std::string component = relative.substr(from, slash - from);
    from = slash + 1;
    if (component.empty() || component == ".") continue;
    int code = DosOk;
    std::uint32_t index = component == ".." ? NoEntry : tables_.FindHost(at.Table, component, code);
    if (code != DosOk) return TableResult{nullptr, code};
    if (index == NoEntry || !IsDirectoryEntry(at.Table->Entries[index]))
      return TableResult{nullptr, DosPathNotFound};
    at = tables_.Child(at.Table, index);
  }
  return at;
}

// The drive's current directory, found by its host names and kept for the run.
TableResult HostFiles::CurrentTableOf(DriveState& drive) {
  if (drive.CurrentTable != nullptr) return TableResult{drive.CurrentTable, DosOk};
  TableResult at = TableByHostNames(drive, drive.CurrentDir);
  if (at.Table == nullptr) return at;
  tables_.Keep(at.Table);
  drive.CurrentTable = at.Table;
  return at;
}

// The directory a DOS path names, by short names from the drive's root or its
// current directory. For a search (`searching`), a directory on the way that
// could not be opened for a reason other than its absence is one it could
// not read.
TableResult HostFiles::ResolveDirectory(const DosPath& path, bool searching) {
  DriveState* drive = FindDrive(path.Drive != 0 ? path.Drive : currentDrive_);
  if (drive == nullptr) return TableResult{nullptr, DosPathNotFound};
  std::size_t from = 0;
  TableResult at = ResolvedPrefix(*drive, path, from);
  if (at.Table == nullptr) at = path.Absolute ? RootTableOf(*drive) : CurrentTableOf(*drive);
  bool plain = true;  // names alone, no "." or ".."
  for (std::size_t i = from; i < path.Directories.size(); ++i) {
    const std::string& component = path.Directories[i];
    if (at.Table == nullptr) break;
    plain = plain && component != "." && component != "..";
    if (component == ".") continue;
    if (component == "..") {
      if (at.Table->Parent == nullptr) return TableResult{nullptr, DosPathNotFound};
      at.Table = at.Table->Parent;
      continue;
    }
    if (HasWildcard(component)) return TableResult{nullptr, DosPathNotFound};
    int code = DosOk;
    std::uint32_t index = tables_.FindShort(at.Table, component, code);
    if (code != DosOk) return TableResult{nullptr, code};
    if (index == NoEntry || at.Table->Entries[index].Gone ||
        !IsDirectoryEntry(at.Table->Entries[index]))
      return TableResult{nullptr, DosPathNotFound};
    HostTable* parent = at.Table;
    at = tables_.Child(parent, index);
    if (searching && at.Code == DosAccessDenied) NoteUnread(HostPathOf(parent, index), at.Error);
  }
  if (at.Table != nullptr && plain) {
    last_.Drive = drive->Letter;
    last_.Absolute = path.Absolute;
    last_.Names.resize(from);
    last_.Names.insert(last_.Names.end(), path.Directories.begin() + static_cast<std::ptrdiff_t>(from),
                       path.Directories.end());
    tables_.Remember(at.Table);
  }
  return at;
}

// The table of the longest prefix of the path's directories that the last
// path resolved by names alone shares, with `shared` its length; none when
// they share nothing, that table is gone, or a directory on the way is no
// longer there. Each table on that way is its parent's child by name, so the
// prefix's table is an ancestor of the last one.
TableResult HostFiles::ResolvedPrefix(const DriveState& drive, const DosPath& path,
                                      std::size_t& shared) {
  HostTable* table = tables_.Remembered();
  shared = 0;
  if (table == nullptr || last_.Drive != drive.Letter || last_.Absolute != path.Absolute)
    return TableResult{nullptr, DosOk};
  while (shared < last_.Names.size() && shared < path.Directories.size() &&
         last_.Names[shared] == path.Directories[shared])
    ++shared;
  if (shared == 0) return TableResult{nullptr, DosOk};
  for (std::size_t up = last_.Names.size(); up > shared; --up) table = table->Parent;
  if (GoneOnTheWay(table, shared)) {
    shared = 0;
    return TableResult{nullptr, DosOk};
  }
  return TableResult{table, DosOk};
}

// The live search the record belongs to, or nullptr.
HostFiles::Search* HostFiles::SearchOf(const SearchRecord& rec, SearchState& state) {
  state = SearchStateOf(rec);
  if (state.Start != start_ || state.Index >= searches_.size()) return nullptr;
  Search& search = searches_[state.Index];
  return search.Live && search.Generation == state.Generation ? &search : nullptr;
}

void HostFiles::EndSearch(Search& search) {
  search.Live = false;
  if (search.Subdirectories) tables_.WalkedBelow(search.Table);
  tables_.RemoveSearch(search.Table);
  freeSearches_.push_back(static_cast<std::uint32_t>(&search - &searches_[0]));
}

// A free search; when all are in use, the one unused for longest is ended.
std::uint32_t HostFiles::NewSearch() {
  std::uint32_t index;
  if (!freeSearches_.empty()) {
    index = freeSearches_.back();
    freeSearches_.pop_back();
  } else if (searches_.size() < MaxSearches) {
    index = static_cast<std::uint32_t>(searches_.size());
    searches_.push_back(Search{});
  } else {
    index = 0;
    for (std::uint32_t i = 1; i < searches_.size(); ++i)
      if (searches_[i].LastUse < searches_[index].LastUse) index = i;
    EndSearch(searches_[index]);
    freeSearches_.pop_back();
  }
  searches_[index].Generation = ++generations_;
  return index;
}

// The position of the one entry a pattern without wildcards can select,
// found through the index of short names (`end` when it names none), or
// NoEntry for a pattern with wildcards: a shell's glob searches each name of
// a large directory in turn, and each costs one look-up, not a pass.
std::uint32_t ExactPlace(const HostTable* table, const ElevenBytes pattern, std::uint32_t dots,
                         std::uint32_t end) {
  if (std::memchr(pattern, '?', sizeof(ElevenBytes)) != nullptr) return NoEntry;
  const std::uint32_t number = FindEleven(table, pattern);
  if (number == NoEntry) return end;
  if (table->Extra == nullptr || table->Extra->Order.empty()) return dots + number;
  const std::vector<std::uint32_t>& order = table->Extra->Order;
  return dots + static_cast<std::uint32_t>(std::find(order.begin(), order.end(), number) - order.begin());
}

// The next entry from `position` on that the search selects, into `rec`:
// DosOk, no more files, or too many open files when an entry could not be
// looked at for that.
int HostFiles::Advance(std::uint32_t index, SearchRecord& rec, std::uint32_t position) {
  Search& search = searches_[index];
  HostTable* table = search.Table;
  search.LastUse = ++useClock_;
  std::uint32_t dots = table->Parent != nullptr ? 2 : 0;
  if (search.Subdirectories) position = std::max(position, dots);
  auto end = dots + static_cast<std::uint32_t>(table->Entries.size());
  const std::uint32_t place =
      search.Subdirectories ? NoEntry : ExactPlace(table, search.Pattern, dots, end);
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
      if (place != NoEntry) {
        if (position > place || place >= end) break;
        position = place;
      }
      std::uint32_t number = EntryAt(table, position - dots);
      HostEntry& entry = table->Entries[number];
      if (entry.Gone || !entry.Named) continue;
      if (!ElevenBytesMatch(search.Pattern, entry.Eleven)) continue;
      if (search.Subdirectories ? !MayBePlainSubdirectory(table, entry)
                                : !MayBeSelected(table, entry, search.Mask))
        continue;
      int error = 0;
      int code = tables_.Stat(table, number, error);
      if (code == DosTooManyOpenFiles) return code;
      // An entry that cannot be looked at may be one the search selects.
      if (code == DosAccessDenied) NoteUnread(DirectoryPathOf(table), error);
      if (code != DosOk) continue;
      if (search.Subdirectories ? entry.Attr != AttrDirectory
                                : !AttributeSelected(entry.Attr, search.Mask))
        continue;
      if (!search.Subdirectories && !ReadingsAgreeOn(search, table, number)) continue;
      if ((entry.Attr & AttrDirectory) != 0 && IsTrashEntry(table, number)) continue;
      char name[NameSize];
      ShortNameOf(entry, name);
      PutEntry(rec, name, entry.Attr, entry.Time, entry.Date, entry.Size);
      // A name a search gave out may be used later; the subdirectory search's
      // serve the walk alone, which enters them at once.
      if (!search.Subdirectories) entry.InUse = true;
      // A file found by a file search may be listed and erased later by this
      // name: the table stays.
      if ((search.Mask & AttrDirectory) == 0 && (entry.Attr & AttrDirectory) == 0) tables_.Keep(table);
    }
    PutSearchState(rec, SearchState{start_, index, search.Generation, position + 1});
    return DosOk;
  }
  return DosNoMoreFiles;
}

int HostFiles::StartSearch(const char* pattern, std::uint8_t mask, bool subdirectories,
                           SearchRecord& rec) {
  // The record is written, never read: a record on the stack holds whatever
  // was there, the bytes of a live search of a parent level among them. A
  // search started in this very record before is over (no other record is at
  // its place); one left in a copy goes on until it is recycled.
  for (Search& search : searches_)
    if (search.Live && search.Record == &rec) EndSearch(search);
  PutSearchState(rec, SearchState{0, 0, 0, 0});
  DosPath& path = searched_;
  SplitDosPath(pattern, path);
  TableResult directory = ResolveDirectory(path, true);
  if (directory.Table == nullptr) return directory.Code;
  if (InsideTrash(directory.Table)) return DosPathNotFound;
  // The search recycled for this one may end the last one in the table,
  // which compacts it: read again after that.
  std::uint32_t index = NewSearch();
  int code = tables_.Refresh(directory.Table);
  if (code != DosOk) {
    freeSearches_.push_back(index);
    return code;
  }
  if (int error = ReadErrorOf(directory.Table); error != 0)
    NoteUnread(DirectoryPathOf(directory.Table), error);
  Search& search = searches_[index];
  search.Table = directory.Table;
  search.Record = &rec;
  search.Mask = mask;
  search.Subdirectories = subdirectories;
  search.Live = true;
  ToElevenBytes(path.Last.c_str(), path.Last.size(), search.Pattern);
  search.Reading = readings_.ReadingOf(path.Last);
  tables_.AddSearch(directory.Table);
  if (subdirectories)
    tables_.WalkBelow(directory.Table);
  else if ((mask & AttrDirectory) == 0)
    tables_.LookingFor(search.Pattern, mask);
  code = Advance(index, rec, 0);
  if (code == DosOk) return code;
  EndSearch(search);
  return code == DosNoMoreFiles ? DosFileNotFound : code;
}

int HostFiles::First(const char* pattern, std::uint8_t mask, bool subdirectories, SearchRecord& rec) {
  int code = RetryWithDescriptorsFreed(
      tables_, [&] { return StartSearch(pattern, mask, subdirectories, rec); });
  tables_.EndWork();
  return code;
}

int HostFiles::Next(SearchRecord& rec, bool subdirectories) {
  SearchState state;
  Search* search = SearchOf(rec, state);
  if (search == nullptr || search->Subdirectories != subdirectories) return DosNoMoreFiles;
  int code = RetryWithDescriptorsFreed(tables_, [&] { return Advance(state.Index, rec, state.Position); });
  if (code != DosOk) EndSearch(*search);
  tables_.EndWork();
  return code;
}

int HostFiles::EraseNamed(const DosPath& path) {
  eraseError_ = 0;
  eraseUnmoved_ = false;
  TableResult directory = ResolveDirectory(path);
  if (directory.Table == nullptr) return directory.Code;
  int code = DosOk;
  std::uint32_t index = tables_.FindShort(directory.Table, path.Last, code);
  if (code != DosOk) return code;
  if (index == NoEntry || directory.Table->Entries[index].Gone) return DosFileNotFound;
  Erased erased = EraseEntry(tables_, directory.Table, index, copyingRenames_, trash_.get());
  eraseError_ = erased.Error;
  eraseUnmoved_ = erased.Unmoved;
  return erased.Code;
}

// A stated entry whose DOS name the search's pattern matched: listed where
// its host name agrees. Most entries have no tail name (none without a '~')
// and meet a pattern of DOS text, which reads them as the system does.
bool HostFiles::ReadingsAgreeOn(const Search& search, const HostTable* table,
                                std::uint32_t number) const {
  if constexpr (!BothReadings) return true;
  const HostEntry& entry = table->Entries[number];
  const bool tilde = std::memchr(entry.Eleven, '~', sizeof entry.Eleven) != nullptr;
  if (!tilde && !search.Reading.CaseExact) return true;
  const char* host = HostNameOf(table, entry);
  char name[NameSize];
  ShortNameOf(entry, name);
  const bool tailNamed = tilde && IsTailName(host, name);
  bool named = false;
  if (tailNamed && search.Reading.Named) {
    dev_t dev;
    ino_t ino;
    IdentityOf(table, number, dev, ino);
    named = namedExactly_.count({dev, ino}) != 0;
  }
  return ReadingsAgree(search.Reading, host, tailNamed, named);
}

bool HostFiles::NameExactly(const char* name) {
  DosPath path = SplitDosPath(name);
  // A name without an extension may be written with its closing dot.
  if (!path.Last.empty() && path.Last.back() == '.' && path.Last != "." && path.Last != "..")
    path.Last.pop_back();
  bool found = false;
  if (!path.Last.empty() && !HasWildcard(path.Last)) {
    TableResult directory = ResolveDirectory(path);
    int code = DosOk;
    int error = 0;
    const std::uint32_t index = directory.Table != nullptr
                                    ? tables_.FindShort(directory.Table, path.Last, code)
                                    : NoEntry;
    if (index != NoEntry && !directory.Table->Entries[index].Gone &&
        tables_.Stat(directory.Table, index, error) == DosOk) {
      dev_t dev;
      ino_t ino;
      IdentityOf(directory.Table, index, dev, ino);
      namedExactly_.insert({dev, ino});
      found = true;
    }
  }
  tables_.EndWork();
  return found;
}

// Under --trash, the trash directories are no directory of the tree: the
// walk never enters one, and a search in one is refused, so that nothing in
// a trash (an info whose file would lose its way back) is ever taken.
bool HostFiles::IsTrashEntry(const HostTable* table, std::uint32_t index) const {
  return trash_ && trash_->IsTrashDirectory(table, index);
}

bool HostFiles::InsideTrash(const HostTable* table) const {
  if (!trash_) return false;
  for (; table != nullptr; table = table->Parent) {
    if (table->Parent == nullptr) {
      // A drive's root is a trash when the trash itself was given as one.
      const std::string path = DirectoryPathOf(table);
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos && path.size() > 1 &&
          trash_->IsTrashPath(slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1), table->Dev,
                              table->Ino))
        return true;
    } else if (IsTrashEntry(table->Parent, table->EntryInParent)) {
      return true;
    }
  }
  return false;
}

void HostFiles::NoteUnread(const std::string& path, int error) {
  if (unreadMet_.insert(path).second) unread_.emplace_back(path, error);
}

bool HostFiles::TakeUnreadDirectory(std::string& path, std::string& reason) {
  if (unread_.empty()) return false;
  path = std::move(unread_.front().first);
  reason = std::strerror(unread_.front().second);
  unread_.pop_front();
  return true;
}

bool HostFiles::InsideTrash(const char* pattern) {
  if (!trash_) return false;
  DosPath path = SplitDosPath(pattern);
  TableResult directory = ResolveDirectory(path);
  bool inside = directory.Table != nullptr && InsideTrash(directory.Table);
  // The trash itself named as the last name: all of it would be searched.
  if (!inside && directory.Table != nullptr && path.Last.find_first_of("*?") == std::string::npos) {
    int code = DosOk;
    const std::uint32_t index = tables_.FindShort(directory.Table, path.Last, code);
    inside = index != NoEntry && IsTrashEntry(directory.Table, index);
  }
  tables_.EndWork();
  return inside;
}

// The table of the directory a DOS name is in (none when it names none),
// and the name's last component, as the file services compare it.
HostTable* HostFiles::DirectoryOfName(const char* name, std::string& last) {
  const char* slash = std::strrchr(name, '\\');
  const std::string_view text = slash != nullptr ? std::string_view(name, slash - name) : std::string_view();
  if (slash != nullptr && named_.Table != nullptr && named_.Table == tables_.Remembered() &&
      named_.Table->Serial == named_.Serial && text == named_.Text &&
      !GoneOnTheWay(named_.Table, named_.Levels)) {
    last = slash + 1;
    for (char& c : last) c = UpperCaseChar(c);
    return named_.Table;
  }
  DosPath path = SplitDosPath(name);
  HostTable* table = ResolveDirectory(path).Table;
  last = std::move(path.Last);
  const bool plain = std::none_of(path.Directories.begin(), path.Directories.end(),
                                  [](const std::string& c) { return c == "." || c == ".."; });
  named_ = NamedDirectory{};
  if (slash != nullptr && plain && table != nullptr && table == tables_.Remembered())
    named_ = NamedDirectory{std::string(text), table, table->Serial, path.Directories.size(), {}};
  return table;
}

bool HostFiles::HostPath(const char* name, std::string& hostPath) {
  std::string last;
  HostTable* table = DirectoryOfName(name, last);
  int code = DosOk;
  std::uint32_t index = table != nullptr ? tables_.FindShort(table, last, code) : NoEntry;
  if (index != NoEntry && table == named_.Table) {
    // The list asks for every file of a directory in turn: its path is built once.
    if (named_.HostPath.empty()) {
      named_.HostPath = DirectoryPathOf(table);
      if (named_.HostPath.empty() || named_.HostPath.back() != '/') named_.HostPath += '/';
    }
    hostPath = named_.HostPath;
    hostPath += HostNameOf(table, table->Entries[index]);
  } else if (index != NoEntry) {
    hostPath = HostPathOf(table, index);
  }
  tables_.EndWork();
  return index != NoEntry;
}

bool HostFiles::HostName(const char* name, std::string& cells) {
  std::string last;
  HostTable* table = DirectoryOfName(name, last);
  int code = DosOk;
  std::uint32_t index = table != nullptr ? tables_.FindShort(table, last, code) : NoEntry;
  if (index != NoEntry) cells = HostNameCells(HostNameOf(table, table->Entries[index]));
  tables_.EndWork();
  return index != NoEntry;
}

int HostFiles::Erase(const char* name) {
  DosPath path = SplitDosPath(name);
  int code = RetryWithDescriptorsFreed(tables_, [&] { return EraseNamed(path); });
  tables_.EndWork();
  return code;
}

int HostFiles::GetDir(std::uint8_t number, char* dir, std::size_t size) {
  char letter = number == 0 ? currentDrive_ : static_cast<char>('A' + number - 1);
  DriveState* drive = number > 26 ? nullptr : FindDrive(letter);
  if (drive == nullptr) return DosInvalidDrive;
  TableResult current = RetryWithDescriptorsFreed(tables_, [&] { return CurrentTableOf(*drive); });
  tables_.EndWork();
  if (current.Table == nullptr)
    return current.Code == DosTooManyOpenFiles ? current.Code : DosPathNotFound;
  std::string form = DosDirectoryOf(current.Table);
  // A path that does not fit is never cut: a cut one could name another directory.
  if ((!form.empty() && form.size() + 2 > PathSize) || form.size() >= size) return DosPathNotFound;
  CopyText(dir, size, form.c_str(), form.size() + 1);
  return DosOk;
}

// The host directory `path` resolves to (links followed), or nullptr when none.
const std::string* HostFiles::ResolvedDirectory(const std::string& path) {
  if (auto known = resolvedDirectories_.find(path); known != resolvedDirectories_.end())
    return &known->second;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return nullptr;
  return &resolvedDirectories_.emplace(path, resolved).first->second;
}

HostNamed HostFiles::NameHostPath(const char* path, std::string& dos) {
  std::string text = path;
  struct statx status;
  if (text.empty() || !StatxAt(AT_FDCWD, text.c_str(), status))
    return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || text.empty()
               ? HostNamed::Nothing
               : NotLookedAt(errno);
  // A trailing '/', "." or ".." names the directory itself; else the last
  // component is an entry of the directory the rest resolves to.
  bool whole = false;
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
    whole = true;
  }
  const std::size_t slash = text.rfind('/');
  const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  if (text == "/" || last == "." || last == "..") whole = true;
  const std::string* resolved = whole ? ResolvedDirectory(text)
                                : slash == std::string::npos ? ResolvedDirectory(".")
                                : ResolvedDirectory(slash == 0 ? "/" : text.substr(0, slash));
  if (resolved == nullptr) return NotLookedAt(errno);
  const std::string& directory = *resolved;

  // The drive whose root holds it, the longest root first.
  DriveState* drive = nullptr;
  std::string relative;
  for (DriveState& candidate : drives_) {
    std::string root = candidate.Root;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const bool inside = root == "/" ? true
                        : directory.compare(0, root.size(), root) == 0 &&
                              (directory.size() == root.size() || directory[root.size()] == '/');
    if (!inside || (drive != nullptr && root.size() <= drive->Root.size())) continue;
    drive = &candidate;
    relative = root == "/" ? directory.substr(1) : directory.substr(root.size());
  }
  if (drive == nullptr) return HostNamed::Unnamed;
  // Bare names are the working directory's, whose table is the run's.
  TableResult at = relative == drive->CurrentDir ? CurrentTableOf(*drive) : TableByHostNames(*drive, relative);
  HostNamed named = at.Table == nullptr ? NotLookedAt(at.Error) : HostNamed::Unnamed;
  int code = DosOk;
  if (at.Table != nullptr) {
    // Names from it are given out: the table stays for the run.
    tables_.Keep(at.Table);
    std::string form = std::string(1, drive->Letter) + ":\\" + DosDirectoryOf(at.Table);
    if (at.Table->Parent != nullptr) form += '\\';
    if (whole) {
      named = at.Table->Parent == nullptr ? HostNamed::Root : HostNamed::Entry;
      dos = form;
    } else if (std::uint32_t index = tables_.FindHost(at.Table, last, code); index != NoEntry) {
      // Given out: the name stays the entry's, the table compacted or not.
      at.Table->Entries[index].InUse = true;
      tables_.TakeLook(at.Table, index, status);
      char name[NameSize];
      ShortNameOf(at.Table->Entries[index], name);
      form += name;
      if (S_ISDIR(status.stx_mode))
        form += '\\';
      else if (std::strchr(name, '.') == nullptr)
        form += '.';
      named = HostNamed::Entry;
      dos = form;
    }
  }
  tables_.EndWork();
  return named;
}

HostFilesUsage HostFiles::Usage() const {
  TableCounts counts = tables_.Counts();
  return HostFilesUsage{counts.Tables, counts.Entries, searches_.size() - freeSearches_.size(),
                        counts.Descriptors, counts.Compacted, tables_.ReadAheadThreads()};
}

// The running file services: one object per start, the last one made.
struct Running {
  std::unique_ptr<HostFiles> Files;
  // The process that made Files. The program itself never forks; its tests
  // start services in forked children, which must not end their parent's.
  pid_t MadeBy = 0;
  std::uint32_t Starts = 0;
  int ReadAheadThreads = -1;  // adaptive, from the cores, while not set
  bool Trash = false;         // Erase takes files into the trash
  PoolSize Growing{0, 0};     // a test's pool, when it has a Start
};

Running& TheRunning() {
  static Running running;
  return running;
}

}  // namespace

FileServices& StartHostFiles(std::vector<HostDrive> drives, char currentDrive) {
  Running& running = TheRunning();
  // A forked child holds a copy of its parent's object without the threads
  // that object runs: ending the copy would wait for ever for them, or for a
  // lock one of them held at the fork. The copy is left behind, never ended.
  if (running.MadeBy != getpid()) (void)running.Files.release();
  running.Files.reset();
  running.MadeBy = getpid();
  PoolSize pool = running.Growing.Start > 0 ? running.Growing
                                            : PoolSizeFor(UsableCores(), running.ReadAheadThreads);
  running.Files = std::make_unique<HostFiles>(std::move(drives), currentDrive, ++running.Starts, pool,
                                              running.Trash);
  return *running.Files;
}

void SetReadAheadThreads(int threads) {
  TheRunning().ReadAheadThreads = threads;
  TheRunning().Growing = PoolSize{0, 0};
}

void SetTrash(bool on) { TheRunning().Trash = on; }

void SetGrowingReadAhead(int start, int most) {
  TheRunning().Growing = PoolSize{start, std::min(most, MostReadAheadThreads), true};
}

void WaitForReadAhead() {
  Running& running = TheRunning();
  if (running.Files) running.Files->WaitForReadAhead();
}

FileServices& DefaultHostFiles() {
  // A working directory that cannot be named (removed, or beyond PATH_MAX)
  // gets a path that never resolves: GetDir then says "path not found".
  char cwd[PATH_MAX];
  std::string current = getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd + 1) : "..";
  return StartHostFiles({HostDrive{'C', "/", current}}, 'C');
}

HostFilesUsage HostFilesInUse() {
  const Running& running = TheRunning();
  return running.Files ? running.Files->Usage() : HostFilesUsage{};
}

}  // namespace kolv
