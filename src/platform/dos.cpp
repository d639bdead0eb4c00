#include "platform/dos.h"

#include <string>

#include "base/text.h"
#include "platform/backends.h"
#include "platform/outcome.h"
#include "platform/platform.h"
#include "platform/record.h"
#include "platform/termination.h"

namespace kolv {
namespace {

struct ErrorText {
  int Code;
  const char* Text;
};

constexpr ErrorText ErrorTexts[] = {
    {DosFileNotFound, "file not found"},     {DosPathNotFound, "path not found"},
    {DosTooManyOpenFiles, "too many open files"}, {DosAccessDenied, "access denied"},
    {DosInvalidHandle, "invalid handle"},    {DosInvalidDrive, "invalid drive"},
    {DosCurrentDirectory, "current directory"}, {DosNotSameDevice, "different device"},
    {DosDiskFull, "disk full"},
};

// The find-result location the process starts with.
SearchRecord startLocation;
SearchRecord* findLocation;

// The file services' report: operation, " : ", error text, and " (name)"
// when a name was passed. Ends the process with exit code 1.
template <std::size_t N>
[[noreturn]] void ReportFileError(const char (&operation)[N], int code, const char* name,
                                  std::size_t nameSize) {
  char text[ErrorTextSize];
  DosErrorText(code, text);
  char report[N + 3 + ErrorTextSize + 2 + FullNameSize + 2];
  JoinText(report, operation, " : ", text);
  if (name != nullptr) {
    AppendText(report, " (");
    AppendText(report, sizeof report, name, nameSize);
    AppendText(report, ")");
  }
  FatalError(report);
}

}  // namespace

void StartFileServices() {
  startLocation = SearchRecord{};
  findLocation = &startLocation;
}

std::uint8_t CurrentDrive() { return PlatformFiles().CurrentDrive(); }

void GetDir(std::uint8_t drive, char (&dir)[PathSize]) {
  dir[0] = '\0';
  int code = PlatformFiles().GetDir(drive, dir, PathSize);
  if (code != DosOk) ReportFileError("GetDir", code, nullptr, 0);
}

SearchRecord* FindResultLocation() { return findLocation; }

void SetFindResultLocation(SearchRecord* record) { findLocation = record; }

namespace {

// A search that found nothing for want of descriptors did not look: the run
// ends with the report, never taking the directory for an empty one. What a
// search could not read is counted and recorded as it is met, never passed
// over in silence.
template <std::size_t N>
bool Found(const char (&operation)[N], int code) {
  std::string path;
  std::string reason;
  while (PlatformFiles().TakeUnreadDirectory(path, reason)) {
    NoteUnreadable();
    RecordUnreadable(path, reason);
  }
  if (code == DosTooManyOpenFiles) ReportFileError(operation, code, nullptr, 0);
  return code == DosOk;
}

}  // namespace

bool DosFindFirst(const char* pattern, std::uint8_t mask) {
  return Found("FindFirst", PlatformFiles().FindFirst(pattern, mask, *findLocation));
}

bool DosFindNext() { return Found("FindNext", PlatformFiles().FindNext(*findLocation)); }

bool DosFindFirstSubdirectory(const char* pattern) {
  return Found("FindFirst", PlatformFiles().FindFirstSubdirectory(pattern, *findLocation));
}

bool DosFindNextSubdirectory() {
  return Found("FindNext", PlatformFiles().FindNextSubdirectory(*findLocation));
}

void Erase(const char* name, std::size_t size) {
  char whole[FullNameSize + 1];
  CopyText(whole, sizeof whole, name, size < FullNameSize ? size : FullNameSize);
  RecordEraseComing(whole);
  int code = PlatformFiles().Erase(whole);
  RecordErase(code);
  if (code == DosOk) NoteFileDeleted();
  if (code == DosOk || code == DosFileNotFound) return;
  ReportFileError("Erase", code, whole, sizeof whole);
}

void DosErrorText(int code, char (&text)[ErrorTextSize]) {
  for (const ErrorText& known : ErrorTexts) {
    if (known.Code == code) {
      CopyText(text, ErrorTextSize, known.Text, ErrorTextSize);
      return;
    }
  }
  // Two digits, tens then units; codes above 99 keep all their digits.
  char digits[8];
  int length = 0;
  unsigned value = static_cast<unsigned>(code < 0 ? 0 : code);
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && length < 7);
  if (length == 1) digits[length++] = '0';
  CopyText(text, "MSDOS error # ");
  while (length > 0) AppendChar(text, digits[--length]);
}

}  // namespace kolv
