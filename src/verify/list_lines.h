#pragma once
// The lines the list, the per-file question and the deletion pass share, built
// by one writer each so that the three show a directory and a file alike.

#include <cstddef>

#include "search/file_list.h"

namespace kolv {

// Room for a line: it never reaches the window's last inside column (69),
// where a written character moves the output to the next row.
constexpr std::size_t LineCells = 69;

// A directory's line: its path, cut as list lines cut it.
void DirectoryLine(const DirNode& dir, char (&line)[LineCells]);

// A file's line: three blanks and its name.
void FileLine(const FileNode& file, char (&line)[LineCells]);

// "Not searched, path too long: N directories" ("1 directory") when the
// search left directories out; false, and no line, when it left out none.
bool NotSearchedLine(char (&line)[LineCells]);

}  // namespace kolv
