#include "search/path_resolution.h"

#include "base/text.h"
#include "search/unsearchable.h"

namespace kolv {
namespace {

constexpr std::uint8_t FileProbeMask = 0x07;
constexpr std::uint8_t DirectoryProbeMask = 0x10;

// A current directory with both backslashes added never needs cutting here.
constexpr std::size_t CurrentSize = PathSize + 3;
// The current directory and the whole rest of a filespec, uncut, so
// that an overlong directory is seen as such instead of splitting wrongly.
constexpr std::size_t WorkSize = CurrentSize + PathSize;

bool StartsWithParent(const char (&rest)[PathSize]) {
  return TextLength(rest) >= 2 && rest[0] == '.' && rest[1] == '.';
}

// `work` ends with '\' and is not the root: cut it after the '\' before its
// last directory.
void RemoveLastDirectory(char (&work)[WorkSize]) {
  std::size_t at = TextLength(work) - 1;
  while (at > 0 && work[at - 1] != '\\') --at;
  work[at] = '\0';
}

// Index of the first `c` in the text, or its length when there is none.
std::size_t FindChar(const char* text, std::size_t size, char c) {
  std::size_t length = TextLength(text, size);
  std::size_t at = 0;
  while (at < length && text[at] != c) ++at;
  return at;
}

}  // namespace

char SplitDrive(char (&rest)[PathSize]) {
  std::size_t colon = FindChar(rest, PathSize, ':');
  if (colon == TextLength(rest)) return static_cast<char>('A' + CurrentDrive());
  // A leading ':' has no letter before it. The colon itself stands in: it is
  // no drive, so a relative filespec ends with "GetDir : invalid drive"
  // and an absolute one finds nothing; no drive the user did not name is
  // ever searched.
  char letter = colon > 0 ? UpperCaseChar(rest[colon - 1]) : ':';
  char after[PathSize];
  CopyText(after, PathSize, rest + colon + 1, PathSize - colon - 1);
  CopyText(rest, after);
  return letter;
}

bool DriveDirectory(char letter, char* dir, std::size_t size) {
  char raw[PathSize];
  GetDir(static_cast<std::uint8_t>(letter - 0x40), raw);
  char whole[CurrentSize];
  whole[0] = '\0';
  if (raw[0] != '\\') AppendChar(whole, '\\');
  AppendText(whole, raw);
  if (whole[TextLength(whole) - 1] != '\\') AppendChar(whole, '\\');
  CopyText(dir, size, whole, CurrentSize);
  return TextLength(raw) < PathSize && TextLength(whole) <= size;
}

bool EntryExists(const char (&pattern)[PathSize], std::uint8_t mask) {
  SearchRecord* saved = FindResultLocation();
  SearchRecord probe{};
  char terminated[PathSize + 1];
  CopyText(terminated, pattern);
  SetFindResultLocation(&probe);
  bool found = DosFindFirst(terminated, mask);
  SetFindResultLocation(saved);
  return found;
}

void ResolveFileSpec(const char (&spec)[PathSize], char (&fullSpec)[PathSize],
                     char (&dirPath)[PathSize], char (&namePart)[PathSize],
                     char (&extPart)[ExtPartSize], char& driveLetter) {
  char rest[PathSize];
  CopyText(rest, spec);
  driveLetter = SplitDrive(rest);

  // An absolute rest goes to the platform as typed. A relative one (an empty
  // one included: that is the drive's current directory and all its files)
  // follows the current directory. Only a leading ".." below the root is
  // resolved; any other ".." stays in the path as typed for the platform,
  // which has no parent of the root, so it never stands for another
  // directory.
  char work[WorkSize];
  bool known = true;
  if (rest[0] == '\\') {
    CopyText(work, rest);
  } else {
    char current[CurrentSize];
    known = DriveDirectory(driveLetter, current);
    CopyText(work, current);
    std::size_t skip = 0;
    if (known && StartsWithParent(rest) && !TextEquals(current, "\\")) {
      RemoveLastDirectory(work);
      skip = TextLength(rest) > 2 && rest[2] == '\\' ? 3 : 2;
    }
    AppendText(work, WorkSize, rest + skip, PathSize - skip);
  }

  // `work` holds a '\': it is absolute, or begins with the current directory.
  std::size_t workLength = TextLength(work);
  std::size_t dirLength = workLength;
  while (work[dirLength - 1] != '\\') --dirLength;
  // A directory longer than DirPath, or one under a current directory that
  // may have been cut, is searched nothing under: `work` is longer than
  // DirPath then, whose whole array it fills.
  bool dirFits = known && dirLength <= PathSize;
  if (dirFits)
    CopyText(dirPath, PathSize, work, dirLength);
  else
    MarkUnsearchable(dirPath, work, WorkSize);
  char leaf[PathSize];
  CopyText(leaf, PathSize, work + dirLength, workLength - dirLength);
  std::size_t leafLength = TextLength(leaf);
  std::size_t dot = FindChar(leaf, PathSize, '.');

  if (leafLength == 0) {
    CopyText(namePart, "*");
    CopyText(extPart, "*");
  } else if (dot < leafLength) {
    // A name with a dot is always a file pattern.
    CopyText(namePart, PathSize, leaf, dot);
    CopyText(extPart, ExtPartSize, leaf + dot + 1, PathSize - dot - 1);
  } else {
    CopyText(namePart, leaf);
    CopyText(extPart, "*");
    // A bare name is a directory only when no file but a directory matches
    // it; one whose probe text would not fit stays a file pattern, unprobed.
    if (dirFits && 2 + dirLength + leafLength <= PathSize) {
      char probe[PathSize];
      JoinText(probe, driveLetter, ':', dirPath, leaf);
      if (!EntryExists(probe, FileProbeMask) && EntryExists(probe, DirectoryProbeMask)) {
        AppendText(dirPath, leaf);
        AppendChar(dirPath, '\\');
        CopyText(namePart, "*");
      }
    }
  }

  UpperCaseText(dirPath);
  UpperCaseText(namePart);
  UpperCaseText(extPart);
  JoinText(fullSpec, driveLetter, ':', dirPath, namePart, '.', extPart);
}

}  // namespace kolv
