#include "verify/individual_verification.h"

#include "base/text.h"
#include "common/program_state.h"
#include "platform/window.h"
#include "verify/deletion_pass.h"
#include "verify/list_lines.h"
#include "verify/read_answer.h"

namespace kolv {

void VerifyIndividually(FileList list) {
  ClearWindow();
  SetWindowTitle(Program().WorkWindow, " Verify Files To Be Deleted ");
  bool quit = false;
  char line[LineCells];
  if (NotSearchedLine(line)) {
    WriteText(line);
    WriteNewLine();
  }
  for (const DirNode* dir = list.FirstDir; dir != nullptr && !quit; dir = dir->Next) {
    DirectoryLine(*dir, line);
    WriteText(line);
    WriteNewLine();
    for (const FileNode* file = dir->Files.FirstFile; file != nullptr && !quit;
         file = file->Next) {
      NameColumns(*file, line);
      AppendText(line, " - Delete? [Y/N/Q] ");
      WriteText(line);
      // A tail name's host name is on the screen before the key is read,
      // two blanks after the answer column; the cursor goes back to that
      // column, so the answer lands where it always does.
      char host[HostCellsSize];
      if (QuestionHostName(*dir, *file, host)) {
        WriteText("   ");
        WriteText(host);
        WriteText("\r");
        WriteText(line);
      }
      // End of input answers Q: nothing more is asked or deleted.
      const char answer[2] = {ReadAnswer("YNQ", 'Q'), '\0'};
      WriteText(answer);
      if (answer[0] == 'Y') {
        char fullName[FullNameSize];
        JoinFullName(dir->Path, file->Entry.Name, fullName);
        Erase(fullName, FullNameSize);
      } else if (answer[0] == 'Q') {
        quit = true;
      }
      WriteNewLine();
    }
  }
}

}  // namespace kolv
