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

// The line of a place in the list. A directory's: its path, cut as list
// lines cut it; where the path holds a tail-named component and 16 cells or
// more are left, two blanks and its host spelling from that component on. A
// file's: three blanks and its name; where it has a tail name, the name
// padded to 12 characters (columns 4 to 15), two blanks and its host name
// from column 18.
void PlaceLine(const ListPlace& place, char (&line)[LineCells]);

// The per-file question: three blanks, the name padded to 12 characters and
// " - Delete? [Y/N/Q] "; where the file has a tail name, its host name from
// column 38 to the row's end. Gives the question's length: the answer
// column is the one after it.
std::size_t QuestionLine(const DirNode& dir, const FileNode& file, char (&line)[LineCells]);

// The lines that say what the search left out, each where it left such a
// directory out, in this order: "Not searched, path too long: N directories"
// and "Not searched, access denied: N directories" ("1 directory"). The
// `which`-th of those there are (from 0); false, and no line, past the last.
bool NotSearchedLine(std::size_t which, char (&line)[LineCells]);
// Each of those lines, as a row of its own, where the cursor is.
void WriteNotSearchedLines();

}  // namespace kolv
