/*
 * Erases the listed files in list order, without asking, so any question must be answered before
 * DeleteFiles is called. The nodes stay in place for the caller to release.
 */
#include "verify/deletion_pass.h"

#include "base/text.h"
#include "common/program_state.h"
#include "platform/window.h"

namespace kolv {

void JoinFullName(const char (&path)[PathSize], const char (&name)[NameSize],
                  char (&fullName)[FullNameSize]) {
  JoinText(fullName, path, name);
}

void DeleteFiles(FileList list) {
  ClearWindow();
  SetWindowTitle(Program().WorkWindow, " Deleting ... ");
  for (const DirNode* dir = list.FirstDir; dir != nullptr; dir = dir->Next) {
    WriteText(dir->Path);
    WriteNewLine();
    for (const FileNode* file = dir->Files.FirstFile; file != nullptr; file = file->Next) {
      WriteText("   ");
      WriteText(file->Entry.Name);
      WriteNewLine();
      char fullName[FullNameSize];
      JoinFullName(dir->Path, file->Entry.Name, fullName);
      Erase(fullName, FullNameSize);
    }
  }
}

}  // namespace kolv
