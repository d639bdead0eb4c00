#pragma once
// The seams between the DOS services the program calls and what provides
// them: the host (POSIX, the terminal) for the program, or the test doubles of
// platform/virtual. StartPlatform is handed one of each.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cell_screen.h"
#include "platform/dos.h"

namespace kolv {

// Standard output: fatal reports go here.
struct StandardOutput {
  virtual ~StandardOutput() = default;
  virtual void Write(const char* text, std::size_t length) = 0;
};

// The record of what was listed and deleted, for a reader other than the
// screen (a file, a pipe, a log): whole lines, each written as it comes.
struct RecordOutput {
  virtual ~RecordOutput() = default;
  virtual void Write(const char* text, std::size_t length) = 0;
  // A file's line, made before its erase and held until WriteHeld (the erase
  // removed it) or DropHeld (it did not). `hostPath` is the file the line is
  // about, empty when unknown: a record that outlives a signal writes a line
  // still held when that file is gone by then.
  virtual void Hold(const std::string& line, const std::string& hostPath) {
    (void)hostPath;
    held_ = line;
  }
  virtual void WriteHeld() {
    Write(held_.data(), held_.size());
    held_.clear();
  }
  virtual void DropHeld() { held_.clear(); }

 private:
  std::string held_;
};

// Where the cell screen is shown.
struct Display {
  virtual ~Display() = default;
  // The cell screen changed; the display may draw now or later.
  virtual void Changed(const CellScreen& screen) = 0;
  // Everything changed so far must be shown now (before a key read, at exit).
  virtual void Flush(const CellScreen& screen) = 0;
  virtual void Beep() = 0;
  // As the process ends after a fatal error: the terminal's cursor goes to
  // column 1 of screen row `row` (0-based), where what runs next writes.
  virtual void LeaveCursorAt(int row) = 0;
  // Puts the terminal back as it was found: its modes restored, the screen
  // it had before the program shown again (the alternate screen left), what
  // was typed on it and not read discarded; never clears it. Safe to call
  // more than once.
  virtual void Restore() = 0;
  // After Restore: the lines that stay on the terminal once the program has
  // ended, each ending in '\n', written where the terminal's cursor stands.
  // False when they could not be written, which the display has said.
  virtual bool WriteClosingLines(const std::string& lines) = 0;
  // True when the screen is drawn on standard output itself, so that console
  // output on the screen is what standard output shows.
  virtual bool ShowsStandardOutput() const = 0;
};

// Keystrokes as the PC keyboard gives them: a character, or 00h followed by a
// scan code in the next call.
struct KeySource {
  virtual ~KeySource() = default;
  // False at end of input (and from then on).
  virtual bool ReadKey(std::uint8_t& code) = 0;
  // A new wait for a key begins, its prompt on the screen: a terminal drops
  // what was typed before it (type-ahead); a pipe or a file keeps every byte.
  virtual void DiscardTypedKeys() = 0;
};

// DOS error codes the file services give.
constexpr int DosOk = 0;
constexpr int DosFileNotFound = 2;
constexpr int DosPathNotFound = 3;
constexpr int DosTooManyOpenFiles = 4;
constexpr int DosAccessDenied = 5;
constexpr int DosInvalidHandle = 6;
constexpr int DosInvalidDrive = 15;
constexpr int DosCurrentDirectory = 16;  // the current directory cannot be removed
constexpr int DosNotSameDevice = 17;
constexpr int DosNoMoreFiles = 18;
constexpr int DosDiskFull = 240;

// What a host path names (FileServices::NameHostPath).
enum class HostNamed : std::uint8_t {
  Nothing,  // no entry has that path
  Entry,    // an entry below a drive's root
  Root,     // a drive's root directory itself
  Unnamed,  // an entry without a DOS name: outside every drive, one the file
            // services never show (a device, a FIFO), or one that cannot be
            // looked at for what it is (a loop of links)
  Unreadable,  // an entry that may well exist, but its permissions keep it, or
               // the directory it is in, from being looked at or read
};

// The disk operating system's file services.
struct FileServices {
  virtual ~FileServices() = default;
  // Function 19h: the current drive, 0 = A.
  virtual std::uint8_t CurrentDrive() = 0;
  // Function 47h: drive 1 = A; the current directory without drive and
  // without leading backslash (empty for the root), NUL-terminated in `dir`
  // when shorter than `size`. A DOS error code, DosOk on success.
  virtual int GetDir(std::uint8_t drive, char* dir, std::size_t size) = 0;
  // Functions 4Eh and 4Fh: `pattern` is NUL-terminated. The search state
  // travels in rec.Reserved, which FindFirst writes and never reads. DosOk
  // when an entry was found; too many open files when a directory could not
  // be read for lack of descriptors (never "no more files" for that).
  virtual int FindFirst(const char* pattern, std::uint8_t mask, SearchRecord& rec) = 0;
  virtual int FindNext(SearchRecord& rec) = 0;
  // The subdirectories a walk enters: of what FindFirst of `pattern` with
  // mask 16h and FindNext give, the entries whose attribute is exactly 10h,
  // "." and ".." left out, in the same order and with the same records. A
  // backend may give them without looking at any file. FindNextSubdirectory
  // continues only a search FindFirstSubdirectory started.
  virtual int FindFirstSubdirectory(const char* pattern, SearchRecord& rec);
  virtual int FindNextSubdirectory(SearchRecord& rec);
  // Function 41h: `name` is NUL-terminated. DosOk or a DOS error code.
  virtual int Erase(const char* name) = 0;

  // For the record. The host path of the entry a DOS full name stands for
  // (the one listed under it, even once erased); false when it stands for none.
  virtual bool HostPath(const char* name, std::string& path) {
    (void)name;
    (void)path;
    return false;
  }
  // For the command line: true when the DOS filespec `pattern`
  // names a trash the files go to, or a place in one.
  virtual bool InsideTrash(const char* pattern) {
    (void)pattern;
    return false;
  }
  // The host's error number behind the last Erase's failure; 0 when the
  // failure was the service's own (a read-only file, a replaced entry).
  virtual int EraseError() { return 0; }

  // For the list. The host name of the entry a DOS full name stands for, as
  // the screen's cells (one code page 437 byte each, never a control code);
  // false when there is none to give: the virtual drives' names are 8.3.
  virtual bool HostName(const char* name, std::string& cells) {
    (void)name;
    (void)cells;
    return false;
  }

  // The host's own words for why the last Erase failed, on one line; empty
  // where they are those of EraseError's number (strerror).
  virtual std::string EraseErrorWords() { return std::string(); }

  // For the screen and the record: a directory a search met and could not
  // read whole (not opened, its entries not read to their end, or one of
  // them not looked at, for a reason other than its being gone), each once
  // a run. `path` is the one the record names it by, `reason` the host's
  // words for why. False when none is waiting.
  virtual bool TakeUnreadDirectory(std::string& path, std::string& reason) {
    (void)path;
    (void)reason;
    return false;
  }

  // True when Erase takes files into the trash rather than removing them.
  virtual bool Trashing() const { return false; }
  // Where the last Erase that succeeded while trashing put its file: the
  // host path of the trash's files/NAME.
  virtual std::string TrashedTo() { return {}; }

  // For reading the program's arguments as the host's user means them: what
  // a host path names (relative to the working directory, from the host's
  // root when it begins with its separator). Its last component is never
  // followed when it is a link; a trailing separator, "." or ".." makes the
  // whole path a directory, links followed. For an entry and for a root,
  // `dos` is the DOS full name: the directory part as the host resolves it,
  // each component by its short name, then the entry's short name, with '\'
  // after a directory and '.' after a name without an extension.
  virtual HostNamed NameHostPath(const char* path, std::string& dos) {
    (void)path;
    (void)dos;
    return HostNamed::Nothing;
  }

  // For the search, from the host's entry, which alone knows how its user
  // meant each word (the program's modules pass the DOS text on, upper-cased):
  // a wildcard pattern a word gave (its last component), `caseExact` for a
  // Linux user's word, whose pattern matches host names case-exactly.
  virtual void ReadPattern(const char* pattern, bool caseExact) {
    (void)pattern;
    (void)caseExact;
  }
  // The entry a DOS name (full, or from the current directory) stands for is
  // named exactly by a word: a pattern without wildcards matches it where its
  // name is a tail name, which stands for no other entry. False when the
  // name stands for none.
  virtual bool NameExactly(const char* name) {
    (void)name;
    return false;
  }
};

}  // namespace kolv
