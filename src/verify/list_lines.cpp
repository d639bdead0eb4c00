#include "verify/list_lines.h"

#include <cstdio>

#include "base/text.h"
#include "common/shown_path.h"
#include "platform/outcome.h"
#include "platform/window.h"
#include "verify/deletion_pass.h"

namespace kolv {
namespace {

// The last column a line may write: the one after it moves the output on.
constexpr std::size_t LastColumn = LineCells - 1;
// A file's host name from column 18, the question's from column 38.
constexpr std::size_t FileHostColumn = 18;
constexpr std::size_t QuestionHostColumn = 38;
// A directory's host spelling only where it can show this much.
constexpr std::size_t LeastSpellingCells = 16;

bool FileHostName(const DirNode& dir, const FileNode& file, std::size_t column,
                  char (&cells)[HostCellsSize]) {
  char fullName[FullNameSize];
  JoinFullName(dir.Path, file.Entry.Name, fullName);
  return TailNameCells(fullName, FullNameSize, LastColumn - column + 1, cells);
}

// Three blanks and the file's name. Where `after` is not empty or the file
// has a tail name: the name padded to 12 characters, then `after`, then the
// host name from `hostColumn`. Gives the length of the line before the host
// name's blanks.
template <std::size_t A>
std::size_t BuildFileLine(const DirNode& dir, const FileNode& file, const char (&after)[A],
                          std::size_t hostColumn, char (&line)[LineCells]) {
  JoinText(line, "   ", file.Entry.Name);
  char host[HostCellsSize];
  const bool named = FileHostName(dir, file, hostColumn, host);
  if (after[0] == '\0' && !named) return TextLength(line);
  while (TextLength(line) < 3 + NameSize - 1) AppendChar(line, ' ');
  AppendText(line, after);
  const std::size_t before = TextLength(line);
  if (named) {
    while (TextLength(line) < hostColumn - 1) AppendChar(line, ' ');
    AppendText(line, host);
  }
  return before;
}

void DirectoryLine(const DirNode& dir, char (&line)[LineCells]) {
  char shown[ShownPathSize];
  ShowPath(dir.Path, PathSize, ListPathLongest, ListPathKept, shown);
  CopyText(line, shown);
  const std::size_t length = TextLength(line);
  char spelling[HostCellsSize];
  if (length + 2 + LeastSpellingCells <= LastColumn &&
      TailSpellingCells(dir.Path, PathSize, LastColumn - length - 2, spelling)) {
    AppendText(line, "  ");
    AppendText(line, spelling);
  }
}

// `text`, then "N directories" ("1 directory").
template <std::size_t N>
bool CountedLine(const char (&text)[N], std::size_t count, char (&line)[LineCells]) {
  char number[24];
  std::snprintf(number, sizeof number, "%zu", count);
  JoinText(line, text, number);
  if (count == 1)
    AppendText(line, " directory");
  else
    AppendText(line, " directories");
  return true;
}

}  // namespace

void PlaceLine(const ListPlace& place, char (&line)[LineCells]) {
  if (place.File == nullptr)
    DirectoryLine(*place.Dir, line);
  else
    BuildFileLine(*place.Dir, *place.File, "", FileHostColumn, line);
}

std::size_t QuestionLine(const DirNode& dir, const FileNode& file, char (&line)[LineCells]) {
  return BuildFileLine(dir, file, " - Delete? [Y/N/Q] ", QuestionHostColumn, line);
}

bool NotSearchedLine(std::size_t which, char (&line)[LineCells]) {
  const std::size_t tooLong = Outcome().NotSearched;
  const std::size_t unreadable = Outcome().Unreadable;
  if (tooLong > 0 && which-- == 0) return CountedLine("Not searched, path too long: ", tooLong, line);
  if (unreadable > 0 && which-- == 0)
    return CountedLine("Not searched, access denied: ", unreadable, line);
  return false;
}

void WriteNotSearchedLines() {
  char line[LineCells];
  for (std::size_t which = 0; NotSearchedLine(which, line); ++which) {
    WriteText(line);
    WriteNewLine();
  }
}

}  // namespace kolv
