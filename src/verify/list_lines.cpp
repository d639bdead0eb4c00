#include "verify/list_lines.h"

#include <cstdio>

#include "base/text.h"
#include "common/shown_path.h"
#include "platform/outcome.h"

namespace kolv {

void DirectoryLine(const DirNode& dir, char (&line)[LineCells]) {
  char shown[ShownPathSize];
  ShowPath(dir.Path, PathSize, ListPathLongest, ListPathKept, shown);
  CopyText(line, shown);
}

void FileLine(const FileNode& file, char (&line)[LineCells]) {
  JoinText(line, "   ", file.Entry.Name);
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
