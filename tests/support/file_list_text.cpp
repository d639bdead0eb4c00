/*
 * Writes the list as text in link order, with a colon after each path, commas between files and
 * semicolons between directories, while checking through gtest that the last pointers match the
 * walk.
 */
#include "support/file_list_text.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace kolv {

std::string FileListText(const FileList& list) {
  std::string text;
  const DirNode* last = nullptr;
  for (const DirNode* dir = list.FirstDir; dir != nullptr; dir = dir->Next) {
    EXPECT_NE(dir->Files.FirstFile, nullptr) << "a directory node without files";
    if (!text.empty()) text += ';';
    text += std::string(dir->Path, TextLength(dir->Path)) + ':';
    const FileNode* lastFile = nullptr;
    for (const FileNode* file = dir->Files.FirstFile; file != nullptr; file = file->Next) {
      if (lastFile != nullptr) text += ',';
      text += file->Entry.Name;
      lastFile = file;
    }
    EXPECT_EQ(dir->Files.LastFile, lastFile);
    last = dir;
  }
  // For an empty list both are null.
  EXPECT_EQ(list.LastDir, last);
  return text;
}

}  // namespace kolv
