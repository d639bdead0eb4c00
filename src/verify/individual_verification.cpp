#include "verify/individual_verification.h"

#include "base/text.h"
#include "common/program_state.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "verify/deletion_pass.h"
#include "verify/list_lines.h"
#include "verify/read_answer.h"

namespace kolv {

void VerifyIndividually(FileList list) {
  ClearWindow();
  // Under --trash the title says where the files go, as long as this one.
  SetWindowTitle(Program().WorkWindow, PlatformFiles().Trashing() ? " Verify Files To Be Trashed "
                                                                  : " Verify Files To Be Deleted ");
  bool quit = false;
  char line[LineCells];
  WriteNotSearchedLines();
  for (ListPlace at = FirstPlace(list); at.Dir != nullptr && !quit; NextPlace(at)) {
    if (at.File == nullptr) {
      PlaceLine(at, line);
      WriteText(line);
      WriteNewLine();
      continue;
    }
    const std::size_t asked = QuestionLine(*at.Dir, *at.File, line);
    WriteText(line);
    // A tail name's host name is on the screen before the key is read,
    // two blanks after the answer column; the cursor goes back to that
    // column, so the answer lands where it always does.
    if (line[asked] != '\0') {
      WriteText("\r");
      WriteText(line, asked);
    }
    // End of input answers Q: nothing more is asked or deleted.
    const char answer[2] = {ReadAnswer("YNQ", 'Q'), '\0'};
    WriteText(answer);
    if (answer[0] == 'Y') {
      char fullName[FullNameSize];
      JoinFullName(at.Dir->Path, at.File->Entry.Name, fullName);
      Erase(fullName, FullNameSize);
    } else if (answer[0] == 'Q') {
      quit = true;
    }
    WriteNewLine();
  }
}

}  // namespace kolv
