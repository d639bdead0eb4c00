#include "verify/list_lines.h"

#include <cstdio>

#include "base/text.h"
#include "common/shown_path.h"
#include "platform/outcome.h"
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

}  // namespace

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

void NameColumns(const FileNode& file, char (&line)[LineCells]) {
  JoinText(line, "   ", file.Entry.Name);
  while (TextLength(line) < 3 + NameSize - 1) AppendChar(line, ' ');
}

void FileLine(const DirNode& dir, const FileNode& file, char (&line)[LineCells]) {
  char host[HostCellsSize];
  if (!FileHostName(dir, file, FileHostColumn, host)) {
    JoinText(line, "   ", file.Entry.Name);
    return;
  }
  NameColumns(file, line);
  AppendText(line, "  ");
  AppendText(line, host);
}

bool QuestionHostName(const DirNode& dir, const FileNode& file, char (&cells)[HostCellsSize]) {
  return FileHostName(dir, file, QuestionHostColumn, cells);
}

bool NotSearchedLine(char (&line)[LineCells]) {
  const std::size_t count = Outcome().NotSearched;
  if (count == 0) return false;
  char number[24];
  std::snprintf(number, sizeof number, "%zu", count);
  JoinText(line, "Not searched, path too long: ", number);
  if (count == 1)
    AppendText(line, " directory");
  else
    AppendText(line, " directories");
  return true;
}

}  // namespace kolv
