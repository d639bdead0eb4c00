#include "driver/completion.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/text.h"
#include "common/command_line.h"
#include "driver/kolv_words.h"
#include "platform/dos.h"
#include "platform/host_names.h"
#include "platform/utf8.h"

namespace kolv {
namespace {

// A command word holds several filespecs split by these; the last is completed.
bool SplitsFilespecs(char c) { return c == ' ' || c == '\t' || c == ','; }

bool BeginsWith(const char* name, const char* prefix, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (name[i] == '\0' || UpperCaseChar(name[i]) != UpperCaseChar(prefix[i])) return false;
  return true;
}

bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool HoldsControlCode(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') return true;
  return false;
}

// Text the shell may show as it stands: valid UTF-8 without a control
// character (C0, DEL or C1, which a terminal reads as the start of a
// sequence: U+009B is CSI).
bool ShowsAsItStands(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t point = 0;
    const std::size_t length = Utf8Character(text, at, point);
    if (length == 0 || point < 0x20 || (point >= 0x7F && point < 0xA0)) return false;
    at += length;
  }
  return true;
}

// The host name that the short name `shortName` (the last of the filespec
// `name`) stands for, when it is a tail name: every tail name holds a '~',
// and its host name upper-cased is another. Empty otherwise, and for a host
// name that does not show as it stands: a line end or a tab would break the
// line the shell reads, a control character act on the terminal.
std::string TailHostName(FileServices& files, const std::string& name, const char* shortName) {
  std::string path;
  if (std::strchr(shortName, '~') == nullptr || !files.HostPath(name.c_str(), path)) return "";
  const std::string host = path.substr(path.rfind('/') + 1);
  if (!IsTailNameOf(shortName, host) || !ShowsAsItStands(host)) return "";
  return host;
}

}  // namespace

void WriteCompletions(FileServices& files, const KolvWords& request, StandardOutput& out) {
  const char* word = request.CompleteWord.c_str();
  const bool described = request.Words.size() == 1 && request.Words[0].Host == "described";
  // A word that begins with "--" is one of Kolv's: a name so written would be
  // refused as an unknown option.
  if (word[0] == '-' && word[1] == '-') {
    const std::string words = KolvWordCompletions(word);
    out.Write(words.data(), words.size());
    return;
  }
  // A word longer than the longest filespec names nothing the program reads.
  const std::size_t length = TextLength(word, LineSize + 1);
  if (length > LineSize) return;
  // Described, a tab ends the name: a word holding one, or a line end, has
  // no line to give.
  if (described && HoldsControlCode(std::string_view(word, length))) return;
  std::size_t start = 0;  // the filespec being completed
  std::size_t rest = 0;   // its name part, after the directory part
  for (std::size_t i = 0; i < length; ++i) {
    // A '/' begins a switch: the program reads no path past it.
    if (word[i] == '/') return;
    if (SplitsFilespecs(word[i])) start = rest = i + 1;
    if (word[i] == '\\' || word[i] == ':') rest = i + 1;
  }
  if (length - start > PathSize) return;

  char pattern[PathSize + 1];
  CopyText(pattern, sizeof pattern, word + start, rest - start);
  AppendText(pattern, sizeof pattern, "*.*", 3);
  if (TextLength(pattern) != rest - start + 3) return;  // cut: no search under it

  const char* typed = word + rest;
  const std::size_t typedLength = length - rest;
  SearchRecord rec{};
  int code = files.FindFirst(pattern, AttrHidden | AttrSystem | AttrDirectory, rec);
  for (; code == DosOk; code = files.FindNext(rec)) {
    if (IsDotEntry(rec.Name) && typedLength == 0) continue;
    if (!BeginsWith(rec.Name, typed, typedLength)) continue;
    const bool directory = (rec.Attr & AttrDirectory) != 0;
    const std::size_t nameLength = TextLength(rec.Name);
    // The filespec as the program would read it must fit whole.
    if (rest - start + nameLength + (directory ? 1 : 0) > PathSize) continue;
    std::string line(word, rest);
    line.append(rec.Name, nameLength);
    const std::string host = described ? TailHostName(files, line.substr(start), rec.Name) : "";
    if (directory) line += '\\';
    if (!host.empty()) line += '\t' + host;
    line += '\n';
    out.Write(line.data(), line.size());
  }
}

}  // namespace kolv
