#include "platform/record.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/text.h"
#include "platform/backends.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/shell_quote.h"

namespace kolv {
namespace {

// The list's lines, written in blocks of about this size rather than a write
// a line: nothing is deleted while the list is written.
constexpr std::size_t ListBlock = 1 << 16;
std::string listLines;

void WriteLine(RecordOutput& record, const std::string& line) {
  record.Write(line.data(), line.size());
}

// The host path when the file services know it, else the DOS name itself.
std::string QuotedPath(const char* name, std::size_t size) {
  std::string given(name, TextLength(name, size));
  std::string path;
  if (!PlatformFiles().HostPath(given.c_str(), path)) path = given;
  return ShellQuoted(path);
}

// The host's words for a refusal. Where the file services had no error of
// the host behind it (a read-only file is refused before any unlink, as DOS
// refuses it), the words of the host's error that means the same.
std::string RefusalWords(int code, int error) {
  if (error == 0) {
    switch (code) {
      case DosPathNotFound: error = ENOENT; break;
      case DosTooManyOpenFiles: error = EMFILE; break;
      case DosAccessDenied: error = EACCES; break;
      default: break;
    }
  }
  if (error != 0) return std::strerror(error);
  char text[ErrorTextSize];
  DosErrorText(code, text);
  return std::string(text, TextLength(text));
}

}  // namespace

void RecordListCount(std::size_t files) {
  RecordOutput* record = PlatformRecord();
  if (record == nullptr) return;
  WriteLine(*record, "kolv: listed " + std::to_string(files) + (files == 1 ? " file\n" : " files\n"));
}

void RecordListedFile(const char* name, std::size_t size) {
  RecordOutput* record = PlatformRecord();
  if (record == nullptr) return;
  listLines += QuotedPath(name, size);
  listLines += '\n';
  if (listLines.size() >= ListBlock) RecordListEnd();
}

void RecordListEnd() {
  RecordOutput* record = PlatformRecord();
  if (record != nullptr) WriteLine(*record, listLines);
  listLines.clear();
}

void RecordErase(const char* name, int code) {
  RecordOutput* record = PlatformRecord();
  if (record == nullptr || code == DosFileNotFound) return;
  if (code == DosOk) {
    WriteLine(*record, "removed " + QuotedPath(name, FullNameSize) + "\n");
  } else {
    FileServices& files = PlatformFiles();
    std::string words = files.EraseErrorWords();
    if (words.empty()) words = RefusalWords(code, files.EraseError());
    WriteLine(*record, "kolv: cannot remove " + QuotedPath(name, FullNameSize) + ": " + words + "\n");
  }
}

void RecordNotSearched(const char* name, std::size_t size) {
  RecordOutput* record = PlatformRecord();
  if (record == nullptr) return;
  const std::size_t length = TextLength(name, size);
  std::string dos(name, length);
  std::string path = dos;
  if (length < size) {
    if (dos.size() > 1 && dos.back() == '\\') dos.pop_back();
    if (!PlatformFiles().HostPath(dos.c_str(), path)) path = dos;
  }
  WriteLine(*record, "kolv: not searched: " + ShellQuoted(path) + ": path too long\n");
}

}  // namespace kolv
