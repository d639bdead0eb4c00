#include "verify/list_verification.h"

#include "base/text.h"
#include "driver/program.h"
#include "driver/usage.h"
#include "platform/window.h"
#include "verify/read_answer.h"

namespace kolv {

void WriteListLine(const char* text, std::size_t size, std::uint16_t& lineCount,
                   std::uint16_t pageLength) {
  ++lineCount;
  WriteText(text, size);
  WriteNewLine();
  if (lineCount == pageLength) {
    lineCount = 0;
    WriteText("More ... Press any key");
    WaitForKey();
    WriteText("\r");
    ClearToLineEnd();
  }
}

bool VerifyList(FileList list) {
  ClearWindow();
  SetWindowTitle(Program().WorkWindow, " Files To Be Deleted ", TitlePlacement::TopLeft);
  std::uint16_t lineCount = 0;
  for (const DirNode* dir = list.FirstDir; dir != nullptr; dir = dir->Next) {
    WriteListLine(dir->Path, sizeof dir->Path, lineCount, ListPageLines);
    for (const FileNode* file = dir->Files.FirstFile; file != nullptr; file = file->Next) {
      WriteText("   ");
      WriteListLine(file->Entry.Name, sizeof file->Entry.Name, lineCount, ListPageLines);
    }
  }
  WriteListLine("", 1, lineCount, ListPageLines);
  WriteText("Delete these files? [Y/N] ");
  // End of input answers N: nothing is deleted without a Y.
  return ReadAnswer("YN", 'N') == 'Y';
}

}  // namespace kolv
