#include "verify/deletion_pass.h"

#include "base/text.h"
#include "common/program_state.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "verify/list_lines.h"

namespace kolv {

void JoinFullName(const char (&path)[PathSize], const char (&name)[NameSize],
                  char (&fullName)[FullNameSize]) {
  JoinText(fullName, path, name);
}

void DeleteFiles(FileList list) {
  ClearWindow();
  // Under --trash the title says where the files go, as long as this one.
  SetWindowTitle(Program().WorkWindow,
                 PlatformFiles().Trashing() ? " Trashing ... " : " Deleting ... ");
  char line[LineCells];
  // Without a question the pass is the first the user sees of the list:
  // what the search left out is said before anything is deleted.
  if (Program().Options.NoVerify) WriteNotSearchedLines();
  for (ListPlace at = FirstPlace(list); at.Dir != nullptr; NextPlace(at)) {
    PlaceLine(at, line);
    WriteText(line);
    WriteNewLine();
    if (at.File == nullptr) continue;
    char fullName[FullNameSize];
    JoinFullName(at.Dir->Path, at.File->Entry.Name, fullName);
    Erase(fullName, FullNameSize);
  }
}

}  // namespace kolv
