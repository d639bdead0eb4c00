#pragma once
// The record of what was listed and deleted, for a reader other than the
// screen: the list the user is asked about, and each file removed or refused,
// under the host path each 8.3 name stands for, quoted as a shell reads it
// back. Nothing is written when the platform keeps no record.
//
//   kolv: listed 2 files
//   '/home/ann/MEETING notes.bak'
//   '/home/ann/na'$'\377''ve.bak'
//   removed '/home/ann/MEETING notes.bak'
//   kolv: cannot remove '/home/ann/na'$'\377''ve.bak': Permission denied
//   trashed '/home/ann/a.bak' to '/home/ann/.local/share/Trash/files/a.bak'
//   kolv: cannot trash '/mnt/x/b.bak': '/mnt/x/.Trash-1000' is owned by another user
//   kolv: kept '/home/ann/.kolv-0123456789abcdef': it was not the listed file '/home/ann/x.bak'
//   kolv: not searched: '/home/ann/deep/.../dir': path too long
//   kolv: not searched: '/home/ann/private': Permission denied

#include <cstddef>
#include <string>

namespace kolv {

// "kolv: listed N files" ("1 file"): the list that follows, before its question.
void RecordListCount(std::size_t files);
// One listed file by its full DOS name (at most `size` characters,
// NUL-terminated when shorter). The list's lines may be held back until
// RecordListEnd, which writes them all.
void RecordListedFile(const char* name, std::size_t size);
void RecordListEnd();

// Before Erase of `name` (NUL-terminated): its "removed" line is made and
// held, so that it stands whatever ends the run once the file is gone.
void RecordEraseComing(const char* name);
// After that Erase gave `code`: the "removed" line for a file removed,
// "cannot remove" with the host's words for a refusal; nothing for a file
// that was no longer there, since nothing was deleted and nothing refused.
void RecordErase(int code);

// With the file services trashing: the file of the erase under way
// (`hostPath`) is about to go to `to` in the trash; the line held for it says
// so from now on.
void RecordTrashComing(const std::string& hostPath, const std::string& to);

// The entry of the erase under way was found not to be the listed file and
// stays under `keptPath`, another file having taken its name meanwhile: the
// line held for it goes, and one says where it is.
void RecordKeptAside(const std::string& keptPath);

// Lines for the reader of the record as they stand, each ending in '\n'
// (a dry run's usage text, which has no screen to be shown on).
void RecordLines(const std::string& lines);

// A directory left out because its search texts would not fit: `name` is
// its DOS name, with or without the closing backslash (at most `size`
// characters, NUL-terminated when shorter). A name that fills `size` is
// cut, and is written as it stands rather than taken for another entry.
void RecordNotSearched(const char* name, std::size_t size);
// A directory the search could not read whole: `path` as the file services
// name it, `reason` their words for why.
void RecordUnreadable(const std::string& path, const std::string& reason);

}  // namespace kolv
