#include "verify/list_verification.h"

#include "base/text.h"
#include "common/program_state.h"
#include "common/wait_for_key.h"
#include "platform/record.h"
#include "platform/window.h"
#include "verify/deletion_pass.h"
#include "verify/list_lines.h"
#include "verify/read_answer.h"

namespace kolv {
namespace {

// The list the question is about, for a reader of the record: every file
// line, in the order shown.
void RecordList(FileList list) {
  RecordListCount(FileCount(list));
  for (ListPlace at = FirstPlace(list); at.Dir != nullptr; NextPlace(at)) {
    if (at.File == nullptr) continue;
    char fullName[FullNameSize];
    JoinFullName(at.Dir->Path, at.File->Entry.Name, fullName);
    RecordListedFile(fullName, FullNameSize);
  }
  RecordListEnd();
}

}  // namespace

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
  SetWindowTitle(Program().WorkWindow, " Files To Be Deleted ");
  std::uint16_t lineCount = 0;
  char line[LineCells];
  for (ListPlace at = FirstPlace(list); at.Dir != nullptr; NextPlace(at)) {
    PlaceLine(at, line);
    WriteListLine(line, LineCells, lineCount, ListPageLines);
  }
  // Before the question: what the list cannot hold is said in it, as
  // lines of their own that the paging counts.
  for (std::size_t which = 0; NotSearchedLine(which, line); ++which)
    WriteListLine(line, LineCells, lineCount, ListPageLines);
  WriteListLine("", 1, lineCount, ListPageLines);
  RecordList(list);
  WriteText("Delete these files? [Y/N] ");
  // End of input answers N: nothing is deleted without a Y.
  return ReadAnswer("YN", 'N') == 'Y';
}

}  // namespace kolv
