#pragma once
// The lines the list, the per-file question and the deletion pass share, built
// by one writer each so that the three show a directory and a file alike.

#include <cstddef>

#include "platform/host_names.h"
#include "search/file_list.h"

namespace kolv {

// Room for a line: it never reaches the window's last inside column (69),
// where a written character moves the output to the next row.
constexpr std::size_t LineCells = 69;

// A directory's line: its path, cut as list lines cut it; where the path
// holds a tail-named component and 16 cells or more are left, two blanks and
// its host spelling from that component on.
void DirectoryLine(const DirNode& dir, char (&line)[LineCells]);

// Three blanks and the file's name padded to 12 characters (columns 4 to
// 15): where every question begins the same.
void NameColumns(const FileNode& file, char (&line)[LineCells]);

// A file's line: three blanks and its name; where it has a tail name, its
// name columns, two blanks and its host name from column 18.
void FileLine(const DirNode& dir, const FileNode& file, char (&line)[LineCells]);

// The per-file question's host name, shown from column 38 to the row's end,
// when the file has a tail name.
bool QuestionHostName(const DirNode& dir, const FileNode& file, char (&cells)[HostCellsSize]);

// "Not searched, path too long: N directories" ("1 directory") when the
// search left directories out; false, and no line, when it left out none.
bool NotSearchedLine(char (&line)[LineCells]);

}  // namespace kolv
