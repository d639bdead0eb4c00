#include "platform/record.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/text.h"
#include "platform/backends.h"
#include "platform/dos.h"
#include "platform/outcome.h"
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

// The quoted path of the file whose erase is under way; without a record,
// empty and its DOS name instead.
std::string erasing;
std::string erasingName;

// The host path when the file services know it, else empty.
std::string HostPathOf(const char* name, std::size_t size) {
  std::string given(name, TextLength(name, size));
  std::string path;
  return PlatformFiles().HostPath(given.c_str(), path) ? path : std::string();
}

// The host path when the file services know it, else the DOS name itself.
std::string QuotedPath(const char* name, std::size_t size) {
  const std::string path = HostPathOf(name, size);
  return ShellQuoted(path.empty() ? std::string(name, TextLength(name, size)) : path);
}

// The host's words for a refusal, agreeing with the screen's report. Where
// the file services had no error of the host behind it (a read-only file is
// refused before any unlink, as DOS refuses it), the words of the host's
// error that means the same. A path not found is that whatever the host
// met on the way (a directory moved away and a file in its place is
// ENOTDIR, a loop of links ELOOP): the words of the error it stands for.
std::string RefusalWords(int code, int error) {
  if (code == DosPathNotFound) error = ENOENT;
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

void RecordLines(const std::string& lines) {
  RecordOutput* record = PlatformRecord();
  if (record != nullptr) WriteLine(*record, lines);
}

void RecordEraseComing(const char* name) {
  RecordOutput* record = PlatformRecord();
  if (record == nullptr) {
    // Its host path looked up only if the erase is refused (the closing lines' reason).
    erasing.clear();
    erasingName.assign(name, TextLength(name, FullNameSize));
    return;
  }
  const std::string path = HostPathOf(name, FullNameSize);
  erasing = ShellQuoted(path.empty() ? std::string(name, TextLength(name, FullNameSize)) : path);
  // A file goes to the trash under a name the take finds: its line is held
  // once that is known (RecordTrashComing); until then none stands.
  if (PlatformFiles().Trashing())
    record->Hold(std::string(), std::string());
  else
    record->Hold("removed " + erasing + "\n", path);
}

void RecordTrashComing(const std::string& hostPath, const std::string& to) {
  RecordOutput* record = PlatformRecord();
  if (record == nullptr) return;
  record->Hold("trashed " + erasing + " to " + ShellQuoted(to) + "\n", hostPath);
}

void RecordErase(int code) {
  RecordOutput* record = PlatformRecord();
  if (code == DosOk) {
    if (record != nullptr) record->WriteHeld();
    return;
  }
  if (record != nullptr) record->DropHeld();
  if (code == DosFileNotFound) return;
  FileServices& files = PlatformFiles();
  std::string words = files.EraseErrorWords();
  if (words.empty()) words = RefusalWords(code, files.EraseError());
  const char* verb = files.Trashing() ? "trash " : "remove ";
  const std::string path = erasing.empty() ? QuotedPath(erasingName.c_str(), erasingName.size() + 1) : erasing;
  const std::string line = "kolv: cannot " + std::string(verb) + path + ": " + words + "\n";
  // Also where standard error is the screen: the closing lines repeat it.
  NoteEraseRefused(line);
  if (record != nullptr) WriteLine(*record, line);
}

void RecordKeptAside(const std::string& keptPath) {
  RecordOutput* record = PlatformRecord();
  if (record == nullptr) return;
  record->DropHeld();
  WriteLine(*record, "kolv: kept " + ShellQuoted(keptPath) + ": it was not the listed file " + erasing + "\n");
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

void RecordUnreadable(const std::string& path, const std::string& reason) {
  RecordOutput* record = PlatformRecord();
  if (record == nullptr) return;
  WriteLine(*record, "kolv: not searched: " + ShellQuoted(path) + ": " + reason + "\n");
}

}  // namespace kolv
