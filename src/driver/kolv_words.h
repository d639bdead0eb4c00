#pragma once
// Kolv's own words, read before anything else of the line: --help,
// --version, --complete WORD, --read-ahead=N, --trash, --dry-run, and --
// after which there are none. One table holds them: how each is written, what it asks for, and
// its line in --help.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kolv {

// One argument as the host handed it over.
struct HostArgument {
  std::string Host;  // as the host's file calls take it
  std::string Dos;   // as DOS text: the same bytes, or the OEM code page on Windows
  bool DosExact;     // false when DOS text cannot hold every character of it
};

enum class KolvRequest {
  Run,           // read the rest into the command tail
  Help,          // the first of --help and --version was --help
  Version,
  Complete,      // --complete WORD
  BadReadAhead,  // a --read-ahead= without a number from 0 to MostReadAheadThreads
};

struct KolvWords {
  KolvRequest Request;
  int ReadAhead;             // the threads --read-ahead=N asks for; -1 when not given
  bool Trash;                // --trash: what Erase takes goes to the trash
  bool DryRun;               // --dry-run: the search and its list, nothing asked or deleted
  std::string CompleteWord;  // the word after --complete, host form
  std::vector<HostArgument> Words;  // every other argument, in order
  std::size_t Options;       // how many of Words stand before "--" (all when none)
};

// Kolv's own words taken out of the arguments; the first of --help and
// --version decides, whatever else stands on the line.
KolvWords ReadKolvWords(std::vector<HostArgument> arguments);

// The lines of --help that tell Kolv's words, each ending in '\n'.
std::string KolvWordLines();

// For the shell's completion of a word that begins with "--": each word of
// Kolv's the user types that begins with `typed`, one a line, a word that
// takes its number up to its '='.
std::string KolvWordCompletions(std::string_view typed);

// A request answered before any screen: what goes to standard output and
// to standard error, and the exit code. Ends is false when the run goes on
// (a run, --complete).
struct KolvAnswer {
  bool Ends;
  std::string Output;
  std::string Error;
  int ExitCode;
};

// `version` is the program's. --help is plain lines wherever standard output
// goes, a terminal too, so that its text stays in the scrollback.
KolvAnswer AnswerKolvWords(const KolvWords& words, const char* version);

}  // namespace kolv
