#include "verify/list_verification.h"

#include "base/text.h"
#include "common/program_state.h"
#include "platform/platform.h"
#include "common/wait_for_key.h"
#include "platform/record.h"
#include "platform/window.h"
#include "verify/deletion_pass.h"
#include "verify/list_lines.h"
#include "verify/read_answer.h"

namespace kolv {
namespace {

constexpr char Escape = '\x1b';

}  // namespace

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

bool WriteListLine(const char* text, std::size_t size, std::uint16_t& lineCount,
                   std::uint16_t pageLength) {
  ++lineCount;
  WriteText(text, size);
  WriteNewLine();
  if (lineCount != pageLength) return true;
  lineCount = 0;
  WriteText("More ... Press any key");
  const char key = WaitForKey();
  WriteText("\r");
  ClearToLineEnd();
  // A way out of a long list, with nothing deleted. Every other keystroke
  // turns the page; Y too, for the files after it are unseen.
  return UpperCaseChar(key) != 'Q' && key != Escape;
}

bool VerifyList(FileList list) {
  ClearWindow();
  // Under --trash the title says where the files go, as long as this one.
  SetWindowTitle(Program().WorkWindow,
                 PlatformFiles().Trashing() ? " Files To Be Trashed " : " Files To Be Deleted ");
  std::uint16_t lineCount = 0;
  char line[LineCells];
  bool goesOn = true;
  for (ListPlace at = FirstPlace(list); goesOn && at.Dir != nullptr; NextPlace(at)) {
    PlaceLine(at, line);
    goesOn = WriteListLine(line, LineCells, lineCount, ListPageLines);
  }
  // Before the question: what the list cannot hold is said in it, as
  // lines of their own that the paging counts.
  for (std::size_t which = 0; goesOn && NotSearchedLine(which, line); ++which)
    goesOn = WriteListLine(line, LineCells, lineCount, ListPageLines);
  if (goesOn) goesOn = WriteListLine("", 1, lineCount, ListPageLines);
  // Left at a pause, the run ends as after N: the record holds the list.
  RecordList(list);
  if (!goesOn) return false;
  WriteText("Delete these files? [Y/N] ");
  // End of input answers N: nothing is deleted without a Y.
  return ReadAnswer("YN", 'N') == 'Y';
}

}  // namespace kolv
