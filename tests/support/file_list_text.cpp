/*
 * Renders a file list as one string by walking it with FirstPlace and NextPlace, where a place
 * without a file opens a directory; the same walk checks the chain links with non-fatal
 * expectations.
 */
#include "support/file_list_text.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace kolv {

std::string FileListText(const FileList& list) {
  std::string text;
  const DirNode* last = nullptr;
  for (ListPlace at = FirstPlace(list); at.Dir != nullptr; NextPlace(at)) {
    if (at.File == nullptr) {
      EXPECT_NE(at.Dir->Files.FirstFile, NoBlock) << "a directory node without files";
      if (!text.empty()) text += ';';
      text += std::string(at.Dir->Path, TextLength(at.Dir->Path)) + ':';
      last = at.Dir;
      continue;
    }
    // The comma goes before each file but the chain's first.
    if (RefOf(at.File) != at.Dir->Files.FirstFile) text += ',';
    text += at.File->Entry.Name;
    if (at.File->Next == NoBlock) {
      EXPECT_EQ(at.Dir->Files.LastFile, RefOf(at.File));
    }
  }
  EXPECT_EQ(list.LastDir, last);
  return text;
}

}  // namespace kolv
