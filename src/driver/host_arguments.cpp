#include "driver/host_arguments.h"

#include <string_view>

#include "base/text.h"
#include "platform/dos.h"
#include "platform/shell_quote.h"

namespace kolv {
namespace {

// What reading the words has come to so far.
struct TailState {
  std::string Tail;
  std::string Refusal;
  bool UsageAsked;
  std::size_t Filespecs;      // the filespecs read
  std::string BareDirectory;   // the first directory named without a trailing separator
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

// A Unix short option: '-' and letters or digits alone (-rf, -i, -V, -1).
bool IsShortOption(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  for (std::size_t i = 1; i < word.size(); ++i)
    if (!IsLetter(word[i]) && !(word[i] >= '0' && word[i] <= '9')) return false;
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

// A Linux user's word: a lower-case letter, and no '\' and no drive, which
// DOS users type; DOS users type DOS's upper case.
bool IsLinuxWord(std::string_view word) {
  bool lower = false;
  for (char c : word) lower = lower || (c >= 'a' && c <= 'z');
  const bool drive = word.size() >= 2 && IsLetter(word[0]) && word[1] == ':';
  return lower && !drive && word.find('\\') == std::string_view::npos;
}

// The last component of a DOS path: after its last '\' or ':'.
std::string_view LastComponent(std::string_view piece) {
  const std::size_t start = piece.find_last_of("\\:");
  return start == std::string_view::npos ? piece : piece.substr(start + 1);
}

// True when a literal name (its last component) is no longer than 8.3: a
// longer one, cut by the DOS reading, would name other files.
bool FitsEightThree(std::string_view piece) {
  const std::string_view name = LastComponent(piece);
  if (name == "." || name == "..") return true;
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return base.size() <= 8 && extension.size() <= 3 &&
         extension.find('.') == std::string_view::npos;
}

// A pattern the system reads whole: at most one '.', 8.3 at most, nothing
// after a '*' within its part. The system drops what does not fit, and a cut
// pattern matches other files (*_NEW.BAK is *.BAK, *.TXT.OLD is *.TXT).
bool HasDosShape(std::string_view pattern) {
  if (!FitsEightThree(pattern)) return false;
  const std::string_view name = LastComponent(pattern);
  const std::size_t dot = name.find('.');
  for (std::string_view part :
       {name.substr(0, dot), dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1)}) {
    const std::size_t star = part.find('*');
    if (star != std::string_view::npos && star + 1 != part.size()) return false;
  }
  return true;
}

// A host path written as a directory: a trailing separator, or "." or "..".
bool WrittenAsDirectory(std::string_view host) {
  if (host.empty()) return false;
  if (host.back() == '/' || host.back() == '\\') return true;
  const std::size_t slash = host.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? host : host.substr(slash + 1);
  return last == "." || last == "..";
}

void Refuse(TailState& state, const char* report, const std::string& word) {
  if (state.Refusal.empty()) state.Refusal = RefusalOf(report, word);
}

// The refusal of a path that names no entry the DOS services can give.
const char* NotNamed(HostNamed named) {
  return named == HostNamed::Unreadable ? AccessDenied : NoSuchFile;
}

// A filespec goes into the tail, the one `argument` gave, refused by that
// word where it passes the path it is read into.
void AddFilespec(TailState& state, const HostArgument& argument, std::string& out, std::string_view form) {
  if (form.size() > PathSize) return Refuse(state, TooLong, argument.Host);
  out += form;
  ++state.Filespecs;
}

// An entry a host path names, exactly; a tail name among its names (a '~'
// in its last component) is named by identity, for it stands for no other.
void AddEntry(TailState& state, const HostArgument& argument, const std::string& form,
              FileServices& files, std::string& out) {
  if (!form.empty() && form.back() == '\\') {
    if (!WrittenAsDirectory(argument.Host) && state.BareDirectory.empty())
      state.BareDirectory = argument.Host;
  } else if (LastComponent(form).find('~') != std::string_view::npos) {
    files.NameExactly(form.c_str());
  }
  AddFilespec(state, argument, out, form);
}

// Each filespec of `out` (the DOS form of `word`) outside every
// trash; a switch is none.
void RefuseInsideTrash(TailState& state, std::string_view word, const std::string& out, FileServices& files) {
  std::size_t from = 0;
  while (from <= out.size()) {
    std::size_t comma = out.find(',', from);
    if (comma == std::string::npos) comma = out.size();
    const std::string piece = out.substr(from, comma - from);
    if (!piece.empty() && piece[0] != '/' && files.InsideTrash(piece.c_str()))
      return Refuse(state, InsideATrash, std::string(word));
    from = comma + 1;
  }
}

// A word holding '/' that names nothing: a pattern in an existing host
// directory, or refused (a glued /H or /? still asks for the usage screen).
void ReadSlashed(TailState& state, const HostArgument& argument, std::string_view host,
                 std::string_view dos, bool options, FileServices& files, std::string& out) {
  const std::size_t hostSlash = host.rfind('/');
  const std::string_view last = host.substr(hostSlash + 1);
  const std::size_t dosSlash = dos.rfind('/');
  HostNamed directoryNamed = HostNamed::Nothing;
  if (HoldsWildcard(last) && !HoldsBlankOrControl(last) &&
      last.find_first_of("\\:") == std::string_view::npos && dosSlash != std::string_view::npos) {
    std::string directory;
    directoryNamed = files.NameHostPath(std::string(host.substr(0, hostSlash + 1)).c_str(), directory);
    if ((directoryNamed == HostNamed::Entry || directoryNamed == HostNamed::Root) &&
        !directory.empty() && directory.back() == '\\') {
      const std::string_view pattern = dos.substr(dosSlash + 1);
      if (!HasDosShape(pattern) || pattern.find(',') != std::string_view::npos)
        return Refuse(state, NotDosPattern, argument.Host);
      files.ReadPattern(std::string(last).c_str(), IsLinuxWord(last));
      for (char c : pattern) directory += UpperCaseChar(c);
      AddFilespec(state, argument, out, directory);
      return;
    }
  }
  if (options && AsksUsage(host)) {
    state.UsageAsked = true;
    out += "/H";
    return;
  }
  Refuse(state, NotNamed(directoryNamed), argument.Host);
}

// One piece of DOS text, between the system's separators.
void ReadPiece(TailState& state, const HostArgument& argument, std::string_view host,
               std::string_view dos, bool options, FileServices& files, std::string& out) {
  if (host.empty()) return;
  std::string form;
  const HostNamed named = files.NameHostPath(std::string(host).c_str(), form);
  if (options && IsSwitchShaped(host)) {
    if (named != HostNamed::Nothing) return Refuse(state, SwitchOrPath, argument.Host);
    if (AsksUsage(host)) state.UsageAsked = true;
    out += dos;
    return;
  }
  if (named == HostNamed::Entry) return AddEntry(state, argument, form, files, out);
  if (named != HostNamed::Nothing) return Refuse(state, NotNamed(named), argument.Host);
  if (host.find('/') != std::string_view::npos)
    return ReadSlashed(state, argument, host, dos, options, files, out);
  if (HoldsWildcard(host)) {
    if (!HasDosShape(dos)) return Refuse(state, NotDosPattern, argument.Host);
    files.ReadPattern(std::string(LastComponent(dos)).c_str(), false);
  } else if (!FitsEightThree(dos)) {
    return Refuse(state, NoSuchFile, argument.Host);
  } else if (LastComponent(dos).find('~') != std::string_view::npos) {
    // A tail name as the list shows it names that entry of its directory.
    files.NameExactly(std::string(dos).c_str());
  }
  AddFilespec(state, argument, out, dos);
}

// A Linux user's word that names nothing: one name, never split nor read
// for a drive; a pattern matched case-exactly, a name refused (a Linux name
// is case-exact, and names nothing here).
void ReadLinuxWord(TailState& state, const HostArgument& argument, FileServices& files,
                   std::string& out) {
  const std::string& word = argument.Host;
  if (!HoldsWildcard(word)) return Refuse(state, NoSuchFile, word);
  // The system's separators and a drive's ':' would make it other words.
  if (!HasDosShape(word) || word.find_first_of(",:") != std::string::npos)
    return Refuse(state, NotDosPattern, word);
  files.ReadPattern(word.c_str(), true);
  AddFilespec(state, argument, out, word);
}

void ReadArgument(TailState& state, const HostArgument& argument, bool options,
                  FileServices& files) {
  const std::string_view host = argument.Host;
  const std::string_view dos = argument.Dos;
  std::string out;
  std::string form;
  if (options && IsSwitchShaped(host)) {
    ReadPiece(state, argument, host, dos, options, files, out);
  } else if (const HostNamed named = files.NameHostPath(argument.Host.c_str(), form);
             named == HostNamed::Entry) {
    AddEntry(state, argument, form, files, out);
  } else if (named != HostNamed::Nothing) {
    // The root itself, an entry the DOS services cannot name, or one its
    // user may not look at.
    Refuse(state, NotNamed(named), argument.Host);
  } else if (host.find('/') != std::string_view::npos && host.find(',') == std::string_view::npos) {
    ReadSlashed(state, argument, host, dos, options, files, out);
  } else if (HoldsBlankOrControl(host) || !argument.DosExact) {
    // Quotes or a glob made it one name; the DOS reading would split it
    // into words that match other files.
    Refuse(state, NoSuchFile, argument.Host);
  } else if (IsLinuxWord(host) && host.find('/') == std::string_view::npos) {
    ReadLinuxWord(state, argument, files, out);
  } else {
    // DOS text: each piece between commas read on its own.
    std::size_t hostFrom = 0;
    std::size_t dosFrom = 0;
    while (true) {
      const std::size_t hostComma = host.find(',', hostFrom);
      const std::size_t dosComma = dos.find(',', dosFrom);
      ReadPiece(state, argument, host.substr(hostFrom, hostComma - hostFrom),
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

// An option of the Unix conventions that names no host entry, for standard
// error; empty for any other word.
std::string UnknownOption(const std::string& word, FileServices& files) {
  if (word.compare(0, 2, "--") != 0 && !IsShortOption(word)) return "";
  std::string form;
  if (files.NameHostPath(word.c_str(), form) != HostNamed::Nothing) return "";
  return "kolv: unknown option '" + word + "'; kolv --help lists Kolv's words\n";
}

}  // namespace

std::string RefusalOf(const char* report, const std::string& word) {
  return std::string(report) + " (" + QuotedWhereNeeded(word) + ")";
}

CommandTailRead ReadCommandTail(const KolvWords& words, FileServices& files) {
  TailState state{"", "", false, 0, ""};
  for (std::size_t i = 0; i < words.Words.size(); ++i) {
    const HostArgument& argument = words.Words[i];
    const bool options = i < words.Options;
    if (options) {
      std::string complaint = UnknownOption(argument.Host, files);
      if (!complaint.empty()) return CommandTailRead{"", "", complaint};
    }
    ReadArgument(state, argument, options, files);
  }
  // Alone, a directory means its files; beside other files (a shell's `*`
  // over a directory holding one) its files are no one's: rm * and *.* take
  // none of them.
  if (state.Refusal.empty() && !state.BareDirectory.empty() && state.Filespecs > 1) {
    const std::string word = QuotedWhereNeeded(state.BareDirectory);
    state.Refusal = std::string(ADirectory) + " (" + word + "); write " + word + "/ for its files";
  }
  if (state.UsageAsked) state.Refusal.clear();
  return CommandTailRead{state.Tail, state.Refusal, ""};
}

}  // namespace kolv
