#include "search/file_list.h"

#include <cstddef>

#include "base/text.h"
#include "platform/storage.h"

namespace kolv {
namespace {

// The block of a directory whose path has `length` characters: its fields,
// the path and its NUL.
std::size_t DirNodeSize(std::size_t length) {
  std::size_t size = offsetof(DirNode, Path) + length + 1;
  return size < sizeof(DirNode) ? size : sizeof(DirNode);
}

// `node` after the last of a chain that keeps its first and its last node.
template <typename Node>
void Append(Node*& first, Node*& last, Node* node) {
  if (first == nullptr)
    first = node;
  else
    last->Next = node;
  last = node;
}

}  // namespace

void InitFileList(FileList& list) {
  list.FirstDir = nullptr;
  list.LastDir = nullptr;
}

ListPlace FirstPlace(const FileList& list) { return ListPlace{list.FirstDir, nullptr}; }

void NextPlace(ListPlace& place) {
  place.File = place.File == nullptr ? place.Dir->Files.FirstFile : place.File->Next;
  if (place.File == nullptr) place.Dir = place.Dir->Next;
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
  Append(list.FirstDir, list.LastDir, node);
  node->Files.FirstFile = nullptr;
  node->Files.LastFile = nullptr;
  node->Next = nullptr;
  CopyText(node->Path, length < PathSize ? length + 1 : PathSize, path, PathSize);
}

void AddFile(FileChain& files, const SearchRecord& record) {
  FileNode* node = AllocRecord<FileNode>();
  Append(files.FirstFile, files.LastFile, node);
  node->Next = nullptr;
  node->Entry = record;
}

void DisposeFiles(FileChain& files) {
  FileNode* node = files.FirstFile;
  while (node != nullptr) {
    FileNode* next = node->Next;
    FreeRecord(node);
    node = next;
  }
  files.FirstFile = nullptr;
  files.LastFile = nullptr;
}

void DisposeFileList(FileList& list) {
  DirNode* node = list.FirstDir;
  while (node != nullptr) {
    DisposeFiles(node->Files);
    DirNode* next = node->Next;
    void* block = node;
    FreeBlock(block, DirNodeSize(TextLength(node->Path)));
    node = next;
  }
  list.FirstDir = nullptr;
  list.LastDir = nullptr;
}

}  // namespace kolv
