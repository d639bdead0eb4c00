#pragma once
// The disk operating system services as the program calls them.

#include <cstddef>
#include <cstdint>

namespace kolv {

// Attribute bits of a directory entry.
constexpr std::uint8_t AttrReadOnly = 0x01;
constexpr std::uint8_t AttrHidden = 0x02;
constexpr std::uint8_t AttrSystem = 0x04;
constexpr std::uint8_t AttrVolume = 0x08;
constexpr std::uint8_t AttrDirectory = 0x10;
constexpr std::uint8_t AttrArchive = 0x20;

// A file name as the directory search returns it: name, '.', extension; at
// most 12 characters and the NUL.
constexpr std::size_t NameSize = 13;

// What find first and find next write for each entry found: 43 bytes, a
// platform format stored in the file list exactly as written.
#pragma pack(push, 1)
struct SearchRecord {
  std::uint8_t Reserved[21];  // the search state; find next continues from it
  std::uint8_t Attr;
  std::uint16_t Time;
  std::uint16_t Date;
  std::uint32_t Size;
  char Name[NameSize];
};
#pragma pack(pop)
static_assert(sizeof(SearchRecord) == 43);

// Longest path or filespec, the size of the command line: on a host tree
// half the files can lie deeper than DOS's own 64 characters.
constexpr std::size_t PathSize = 255;
// A full name as the deletion builds it: a whole path and a whole 8.3 name.
constexpr std::size_t FullNameSize = PathSize + NameSize - 1;

// Function 19h: the current drive, 0 = A.
std::uint8_t CurrentDrive();

// Function 47h: the current directory of `drive` (1 = A), without drive and
// leading backslash, empty for the root. On failure the file services' report
// ("GetDir : invalid drive") ends the process with exit code 1.
void GetDir(std::uint8_t drive, char (&dir)[PathSize]);

// Functions 2Fh and 1Ah: where find first and find next write their results.
SearchRecord* FindResultLocation();
void SetFindResultLocation(SearchRecord* record);

// Functions 4Eh and 4Fh, into the find-result location. True when an entry
// was found; every failure is false but one: a directory that could not be
// read for lack of file handles would pass for an empty one, so that ends
// the process with the report ("FindFirst : too many open files") and exit
// code 1. `pattern` is NUL-terminated.
bool DosFindFirst(const char* pattern, std::uint8_t mask);
bool DosFindNext();

// The same for the subdirectories a walk enters: the entries a search with
// mask 16h gives whose attribute is exactly 10h, "." and ".." left out.
bool DosFindFirstSubdirectory(const char* pattern);
bool DosFindNextSubdirectory();

// Function 41h on a name of at most FullNameSize characters (NUL-terminated
// when shorter). "File not found" counts as success; any other failure is the
// file services' report ("Erase : access denied (C:\DOCS\OLD.TXT)") and the
// process ends with exit code 1. A file removed or refused is recorded
// (platform/record.h) before either.
void Erase(const char* name, std::size_t size);

// Room for any error text of the file services' report.
constexpr std::size_t ErrorTextSize = 32;

// The error text of the file services' report for a DOS error code:
// "MSDOS error # NN" for codes without a text of their own.
void DosErrorText(int code, char (&text)[ErrorTextSize]);

}  // namespace kolv
