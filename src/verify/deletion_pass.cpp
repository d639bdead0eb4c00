#include "verify/deletion_pass.h"

#include "base/text.h"
#include "common/program_state.h"
#include "platform/window.h"
#include "verify/list_lines.h"

namespace kolv {

void JoinFullName(const char (&path)[PathSize], const char (&name)[NameSize],
                  char (&fullName)[FullNameSize]) {
  JoinText(fullName, path, name);
}

void DeleteFiles(FileList list) {
  ClearWindow();
  SetWindowTitle(Program().WorkWindow, " Deleting ... ");
  char line[LineCells];
  // Without a question the pass is the first the user sees of the list:
  // what the search left out is said before anything is deleted.
  if (Program().Options.NoVerify && NotSearchedLine(line)) {
    WriteText(line);
    WriteNewLine();
  }
  for (const DirNode* dir = list.FirstDir; dir != nullptr; dir = dir->Next) {
    DirectoryLine(*dir, line);
    WriteText(line);
    WriteNewLine();
    for (const FileNode* file = dir->Files.FirstFile; file != nullptr; file = file->Next) {
      FileLine(*dir, *file, line);
      WriteText(line);
      WriteNewLine();
      char fullName[FullNameSize];
      JoinFullName(dir->Path, file->Entry.Name, fullName);
      Erase(fullName, FullNameSize);
    }
  }
}

}  // namespace kolv
