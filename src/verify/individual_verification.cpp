#include "verify/individual_verification.h"

#include "base/text.h"
#include "common/program_state.h"
#include "platform/window.h"
#include "verify/deletion_pass.h"
#include "verify/list_lines.h"
#include "verify/read_answer.h"

namespace kolv {
namespace {

// The longest 8.3 name: the question always starts in the same column.
constexpr std::size_t NameColumn = NameSize - 1;

}  // namespace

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
      FileLine(*file, line);
      WriteText(line);
      for (std::size_t length = TextLength(file->Entry.Name); length < NameColumn; ++length)
        WriteText(" ");
      WriteText(" - Delete? [Y/N/Q] ");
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
