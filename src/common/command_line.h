#pragma once
// The command line: its words, the switch list built from every '/' on it,
// and the four option flags. Switches are looked for in all the words joined
// together; filespecs are taken word by word. A line is held whole however
// long the host made it: the joined words, the switch texts and the index of
// the words are heap blocks as long as what they hold.

#include <cstddef>
#include <cstdint>

namespace kolv {

// The system's command line of 255 characters: the longest word the shell's
// completion is answered for.
constexpr std::size_t LineSize = 255;

// The characters a filespec's extension is read into.
constexpr std::size_t ExtensionLength = 3;

// A switch's block holds the node and its text, NUL-terminated, as long as
// the text.
struct SwitchNode {
  SwitchNode* Next;
  const char* Text;  // the text after its '/' up to the next '/' or the line's end
};

struct OptionFlags {
  bool IncludeSubdirs;    // S: the directories below the start directory too
  bool StartAtRoot;       // R: start at the root (only together with S)
  bool IndividualVerify;  // I: ask for each file in turn
  bool NoVerify;          // N: delete without asking
};

// The number of command words. Known once BuildSwitchList has run; 0 for a
// line that does not fit.
std::uint32_t CommandWordCount();

// The n-th command word (from 1) into `word`, cut at `size` with no NUL when
// it fills the array; the empty text when there is no such word. Read through
// the index BuildSwitchList made, in constant time.
void CommandWord(std::uint32_t n, char* word, std::size_t size);

template <std::size_t N>
void CommandWord(std::uint32_t n, char (&word)[N]) {
  CommandWord(n, word, N);
}

// Reads the command tail once: the index of its words, the joined line and
// the switch list built from it; runs once at start-up, after the heap has
// started. A line that does not fit (CommandLineFits) leaves all of them
// empty.
void BuildSwitchList();

// False when a word's filespec (its text before any '/') is longer than a
// path, or its extension longer than the three characters it is read into,
// or the joined words pass what a 32-bit count can hold: the run is refused
// before anything is searched, since a cut filespec could name other files.
// Known once BuildSwitchList has run.
bool CommandLineFits();

// True when some switch text begins with `key` (NUL-terminated), exactly.
bool SwitchPresent(const char* key);

// Cuts the word at its first '/'.
void StripSwitches(char* word, std::size_t size);

template <std::size_t N>
void StripSwitches(char (&word)[N]) {
  StripSwitches(word, N);
}

// Sets all four flags. S, R and I from the switches, the upper-case letter
// first; N only from a switch word of single letters, each after its '/'
// (/N, /S/N), never from /Now.
void ReadOptions(bool& IncludeSubdirs, bool& StartAtRoot, bool& IndividualVerify,
                 bool& NoVerify);

// The switch list's head (switches in the reverse of their order on the line)
// and the joined line it was built from (NUL-terminated, of JoinedLength
// characters; empty for a line that does not fit).
const SwitchNode* SwitchList();
const char* JoinedLine();
std::uint32_t JoinedLength();

}  // namespace kolv
