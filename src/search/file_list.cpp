#include "search/file_list.h"

#include <cstddef>

#include "base/text.h"

namespace kolv {
namespace {

// The block of a directory whose path has `length` characters: its fields,
// the path and its NUL.
std::size_t DirNodeSize(std::size_t length) {
  std::size_t size = offsetof(DirNode, Path) + length + 1;
  return size < sizeof(DirNode) ? size : sizeof(DirNode);
}

FileNode* FileAt(BlockRef ref) { return static_cast<FileNode*>(BlockAt(ref)); }
DirNode* DirAt(BlockRef ref) { return static_cast<DirNode*>(BlockAt(ref)); }

}  // namespace

void InitFileList(FileList& list) {
  list.FirstDir = nullptr;
  list.LastDir = nullptr;
}

ListPlace FirstPlace(const FileList& list) { return ListPlace{list.FirstDir, nullptr}; }

void NextPlace(ListPlace& place) {
  place.File = FileAt(place.File == nullptr ? place.Dir->Files.FirstFile : place.File->Next);
  if (place.File == nullptr) place.Dir = DirAt(place.Dir->Next);
}

std::size_t FileCount(const FileList& list) {
  std::size_t count = 0;
  for (ListPlace at = FirstPlace(list); at.Dir != nullptr; NextPlace(at))
    if (at.File != nullptr) ++count;
  return count;
}

void AddDirectory(FileList& list, const char (&path)[PathSize]) {
  const std::size_t length = TextLength(path);
  auto* node = static_cast<DirNode*>(AllocBlock(DirNodeSize(length)));
  if (list.FirstDir == nullptr)
    list.FirstDir = node;
  else
    list.LastDir->Next = RefOf(node);
  list.LastDir = node;
  node->Files.FirstFile = NoBlock;
  node->Files.LastFile = NoBlock;
  node->Next = NoBlock;
  CopyText(node->Path, length < PathSize ? length + 1 : PathSize, path, PathSize);
}

void AddFile(FileChain& files, const SearchRecord& record) {
  FileNode* node = AllocRecord<FileNode>();
  const BlockRef ref = RefOf(node);
  if (files.FirstFile == NoBlock)
    files.FirstFile = ref;
  else
    FileAt(files.LastFile)->Next = ref;
  files.LastFile = ref;
  node->Next = NoBlock;
  node->Entry = record;
}

void DisposeFiles(FileChain& files) {
  FileNode* node = FileAt(files.FirstFile);
  while (node != nullptr) {
    FileNode* next = FileAt(node->Next);
    FreeRecord(node);
    node = next;
  }
  files.FirstFile = NoBlock;
  files.LastFile = NoBlock;
}

void DisposeFileList(FileList& list) {
  DirNode* node = list.FirstDir;
  while (node != nullptr) {
    DisposeFiles(node->Files);
    DirNode* next = DirAt(node->Next);
    void* block = node;
    FreeBlock(block, DirNodeSize(TextLength(node->Path)));
    node = next;
  }
  list.FirstDir = nullptr;
  list.LastDir = nullptr;
}

}  // namespace kolv
