#pragma once
// Path resolution: one filespec becomes a drive, an absolute
// directory of that drive, a name pattern and an extension pattern, before
// any search starts. Reads the current drive and directories afresh each
// time, probes a bare name, and changes nothing.

#include <cstdint>

#include "common/command_line.h"
#include "platform/dos.h"

namespace kolv {

constexpr std::size_t ExtPartSize = ExtensionLength + 1;

// `spec` is only read. DirPath starts and ends with '\'; all results are upper
// case. A directory that would not fit DirPath leaves it unsearchable
// (search/unsearchable.h): the search shows its row and finds nothing there.
void ResolveFileSpec(const char (&spec)[PathSize], char (&fullSpec)[PathSize],
                     char (&dirPath)[PathSize], char (&namePart)[PathSize],
                     char (&extPart)[ExtPartSize], char& driveLetter);

// The drive letter of `rest`, upper-cased: the character before its first
// ':' (everything up to and including the ':' is removed), or the current
// drive when there is no ':'.
char SplitDrive(char (&rest)[PathSize]);

// The current directory of drive `letter` with a leading and a closing '\',
// cut at the array's size. True when `dir` holds it whole: false when it was
// cut there, or when GetDir's own text filled its array and may have been
// cut already. A drive without one ends the program
// ("GetDir : invalid drive").
bool DriveDirectory(char letter, char* dir, std::size_t size);

template <std::size_t N>
bool DriveDirectory(char letter, char (&dir)[N]) {
  return DriveDirectory(letter, dir, N);
}

// True when find first finds `pattern` with `mask`; every failure is false.
// The find-result location is left as it was.
bool EntryExists(const char (&pattern)[PathSize], std::uint8_t mask);

}  // namespace kolv
