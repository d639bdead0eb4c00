#pragma once
// The files the search found, grouped by the directory in which they were
// found, in the order of the search. Only the search appends; verification
// and deletion only read; the closing step releases it. Appending takes
// constant time: the head keeps its last directory, each directory its last
// file.

#include <cstddef>

#include "platform/dos.h"
#include "platform/storage.h"

namespace kolv {

// One block of the heap for each file found, so its links are the heap's
// 32-bit references: the record and the link fill 48 bytes, a multiple of
// the heap's 16, where a pointer would make 64.
struct FileNode {
  SearchRecord Entry;  // as the directory search wrote it
  BlockRef Next;       // the following FileNode, or NoBlock
};
static_assert(sizeof(FileNode) == 48);

// The FirstFile/LastFile pair of a directory.
struct FileChain {
  BlockRef FirstFile;
  BlockRef LastFile;
};

// A directory's block holds its fixed fields and its path up to the NUL
// alone, so a short path costs no more than it needs: Path is read up to its
// NUL, never as a whole array.
struct DirNode {
  FileChain Files;
  BlockRef Next;        // the following DirNode, or NoBlock
  char Path[PathSize];  // drive, ':', absolute directory, closing '\'
};

struct FileList {
  DirNode* FirstDir;
  DirNode* LastDir;  // where the search appends
};

void InitFileList(FileList& list);

// A place in the walk over the list: each directory, then each of its files,
// in the order of the search. A loop that stops early (the per-file
// question's Q) just leaves it.
struct ListPlace {
  const DirNode* Dir;    // nullptr once past the last directory
  const FileNode* File;  // nullptr at the directory itself, before its files
};

// At the first directory (past the end of an empty list).
ListPlace FirstPlace(const FileList& list);

// On to the directory's next file, or to the next directory after its last.
void NextPlace(ListPlace& place);

// The number of files in the list.
std::size_t FileCount(const FileList& list);

// A new last directory with no files.
void AddDirectory(FileList& list, const char (&path)[PathSize]);

// A new last file of the chain, holding a copy of `record`.
void AddFile(FileChain& files, const SearchRecord& record);

void DisposeFiles(FileChain& files);
void DisposeFileList(FileList& list);

}  // namespace kolv
