#pragma once
// The command line: its words, the switch list built from every '/' on it,
// and the four option flags. Switches are looked for in all the words joined
// together; filespecs are taken word by word.

#include <cstddef>
#include <cstdint>

namespace kolv {

// Size of the command line's work texts and of a switch text.
constexpr std::size_t LineSize = 255;

struct SwitchNode {
  SwitchNode* Next;
  char Text[LineSize];
};

struct OptionFlags {
  bool IncludeSubdirs;    // S: the directories below the start directory too
  bool StartAtRoot;       // R: start at the root (only together with S)
  bool IndividualVerify;  // I: ask for each file in turn
  bool NoVerify;          // N: delete without asking
};

// The number of command words.
std::uint16_t CommandWordCount();

// The n-th command word (from 1) into `word`, cut at `size` with no NUL when
// it fills the array; the empty text when there is no such word.
void CommandWord(std::uint16_t n, char* word, std::size_t size);

template <std::size_t N>
void CommandWord(std::uint16_t n, char (&word)[N]) {
  CommandWord(n, word, N);
}

// Builds the switch list from the command tail; runs once at start-up, after
// the heap has started. A line that does not fit (CommandLineFits) leaves the
// switch list and the joined line empty.
void BuildSwitchList();

// False when the joined words (each after one blank) do not fit the
// LineSize-character line, or a word's filespec (its text before any '/') is
// longer than a path: the run is refused, since a cut text would lose
// switches or name other files. Known once BuildSwitchList has run.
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
// and the joined line it was built from.
const SwitchNode* SwitchList();
const char (&JoinedLine())[LineSize];

}  // namespace kolv
