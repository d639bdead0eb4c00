#include "driver/host_arguments.h"

#include <cstring>
#include <string_view>

#include "base/text.h"
#include "platform/shell_quote.h"

namespace kolv {
namespace {

// What reading the words has come to so far.
struct TailState {
  std::string Tail;
  std::string Refusal;
  bool UsageAsked;
};

// "/?", '/' and letters alone (/S, /Sub, /Now), or two or more
// '/'-separated parts each a single letter (/S/N); an empty part makes none.
bool IsSwitchShaped(std::string_view word) {
  if (word == "/?") return true;
  if (word.size() < 2 || word[0] != '/') return false;
  bool letters = true;
  for (std::size_t i = 1; i < word.size(); ++i) letters = letters && IsLetter(word[i]);
  if (letters) return true;
  if (word.size() < 4 || word.size() % 2 != 0) return false;
  for (std::size_t at = 0; at < word.size(); at += 2)
    if (word[at] != '/' || !IsLetter(word[at + 1])) return false;
  return true;
}

// A switch the system reads as the usage request: H or h, or '?', after a '/'.
bool AsksUsage(std::string_view word) {
  for (std::size_t i = 0; i + 1 < word.size(); ++i)
    if (word[i] == '/' && (word[i + 1] == 'H' || word[i + 1] == 'h' || word[i + 1] == '?'))
      return true;
  return false;
}

// A blank or a control character: the DOS reading splits a word there.
bool HoldsBlankOrControl(std::string_view word) {
  for (char c : word)
    if (c != '\0' && static_cast<unsigned char>(c) <= 0x20) return true;
  return false;
}

bool HoldsWildcard(std::string_view word) {
  return word.find('*') != std::string_view::npos || word.find('?') != std::string_view::npos;
}

// True when a literal name (its last component) is no longer than 8.3: a
// longer one, cut by the DOS reading, would name other files.
bool FitsEightThree(std::string_view piece) {
  const std::size_t start = piece.find_last_of("\\:");
  const std::string_view name = start == std::string_view::npos ? piece : piece.substr(start + 1);
  if (name == "." || name == "..") return true;
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return base.size() <= 8 && extension.size() <= 3 &&
         extension.find('.') == std::string_view::npos;
}

void Refuse(TailState& state, const std::string& report) {
  if (state.Refusal.empty()) state.Refusal = report;
}

// A word as a report names it: as it stands where that is plain printable
// text, else quoted as the record quotes a host path.
std::string Named(std::string_view word) {
  for (char c : word)
    if (c <= ' ' || c > '~' || c == '\'') return ShellQuoted(word);
  return std::string(word);
}

// Each file specification of `out` (the DOS form of `word`) outside every
// trash; a switch is none.
void RefuseInsideTrash(TailState& state, std::string_view word, const std::string& out, FileServices& files) {
  std::size_t from = 0;
  while (from <= out.size()) {
    std::size_t comma = out.find(',', from);
    if (comma == std::string::npos) comma = out.size();
    const std::string piece = out.substr(from, comma - from);
    if (!piece.empty() && piece[0] != '/' && files.InsideTrash(piece.c_str()))
      return Refuse(state, std::string(InsideATrash) + " (" + Named(word) + ")");
    from = comma + 1;
  }
}

// A word holding '/' that names nothing: a pattern in an existing host
// directory, or refused (a glued /H or /? still asks for the usage screen).
void ReadSlashed(TailState& state, std::string_view host, std::string_view dos, bool options,
                 FileServices& files, std::string& out) {
  const std::size_t hostSlash = host.rfind('/');
  const std::string_view last = host.substr(hostSlash + 1);
  const std::size_t dosSlash = dos.rfind('/');
  if (HoldsWildcard(last) && !HoldsBlankOrControl(last) &&
      last.find_first_of("\\:") == std::string_view::npos && dosSlash != std::string_view::npos) {
    std::string directory;
    const HostNamed named =
        files.NameHostPath(std::string(host.substr(0, hostSlash + 1)).c_str(), directory);
    if ((named == HostNamed::Entry || named == HostNamed::Root) && !directory.empty() &&
        directory.back() == '\\') {
      out += directory;
      for (char c : dos.substr(dosSlash + 1)) out += UpperCaseChar(c);
      return;
    }
  }
  if (options && AsksUsage(host)) {
    state.UsageAsked = true;
    out += "/H";
    return;
  }
  Refuse(state, NoSuchFile);
}

// One piece of DOS text, between the system's separators.
void ReadPiece(TailState& state, std::string_view host, std::string_view dos, bool options,
               FileServices& files, std::string& out) {
  if (host.empty()) return;
  std::string form;
  const HostNamed named = files.NameHostPath(std::string(host).c_str(), form);
  if (options && IsSwitchShaped(host)) {
    if (named != HostNamed::Nothing) return Refuse(state, SwitchOrPath);
    if (AsksUsage(host)) state.UsageAsked = true;
    out += dos;
    return;
  }
  if (named == HostNamed::Entry) {
    out += form;
    return;
  }
  if (named != HostNamed::Nothing) return Refuse(state, NoSuchFile);
  if (host.find('/') != std::string_view::npos)
    return ReadSlashed(state, host, dos, options, files, out);
  if (!HoldsWildcard(host) && !FitsEightThree(dos)) return Refuse(state, NoSuchFile);
  out += dos;
}

void ReadArgument(TailState& state, const HostArgument& argument, bool options,
                  FileServices& files) {
  const std::string_view host = argument.Host;
  const std::string_view dos = argument.Dos;
  std::string out;
  std::string form;
  if (options && IsSwitchShaped(host)) {
    ReadPiece(state, host, dos, options, files, out);
  } else if (const HostNamed named = files.NameHostPath(argument.Host.c_str(), form);
             named == HostNamed::Entry) {
    out = form;
  } else if (named != HostNamed::Nothing) {
    // The root itself, or an entry the DOS services cannot name.
    Refuse(state, NoSuchFile);
  } else if (host.find('/') != std::string_view::npos && host.find(',') == std::string_view::npos) {
    ReadSlashed(state, host, dos, options, files, out);
  } else if (HoldsBlankOrControl(host) || !argument.DosExact) {
    // Quotes or a glob made it one name; the DOS reading would split it
    // into words that match other files.
    Refuse(state, NoSuchFile);
  } else {
    // DOS text: each piece between commas read on its own.
    std::size_t hostFrom = 0;
    std::size_t dosFrom = 0;
    while (true) {
      const std::size_t hostComma = host.find(',', hostFrom);
      const std::size_t dosComma = dos.find(',', dosFrom);
      ReadPiece(state, host.substr(hostFrom, hostComma - hostFrom),
                dos.substr(dosFrom, dosComma - dosFrom), options, files, out);
      if (hostComma == std::string_view::npos || dosComma == std::string_view::npos) break;
      out += ',';
      hostFrom = hostComma + 1;
      dosFrom = dosComma + 1;
    }
  }
  if (out.empty()) return;
  RefuseInsideTrash(state, host, out, files);
  if (!state.Tail.empty()) state.Tail += ' ';
  state.Tail += out;
}

}  // namespace

CommandTailRead ReadCommandTail(const KolvWords& words, FileServices& files) {
  TailState state{"", "", false};
  for (std::size_t i = 0; i < words.Words.size(); ++i) {
    const HostArgument& argument = words.Words[i];
    const bool options = i < words.Options;
    if (options && argument.Host.compare(0, 2, "--") == 0) {
      std::string form;
      if (files.NameHostPath(argument.Host.c_str(), form) == HostNamed::Nothing)
        return CommandTailRead{"", "",
                               "kolv: unknown option '" + argument.Host +
                                   "'; kolv --help lists Kolv's words\n"};
    }
    ReadArgument(state, argument, options, files);
  }
  if (state.UsageAsked) state.Refusal.clear();
  return CommandTailRead{state.Tail, state.Refusal, ""};
}

}  // namespace kolv
