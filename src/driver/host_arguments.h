#pragma once
// The host's arguments read the way its user means them, into the DOS command
// tail the program reads. Kolv's own words come first (--help, --version,
// --complete WORD, --read-ahead=N, and -- after which there are none); then
// each argument is a host entry, a pattern in a host directory, a switch word
// or DOS text, and is refused wherever the host's reading and the DOS reading
// of it could differ.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/backends.h"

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
  BadReadAhead,  // a --read-ahead= without a number from 0 to 16
};

struct KolvWords {
  KolvRequest Request;
  int ReadAhead;             // the threads --read-ahead=N asks for; -1 when not given
  std::string CompleteWord;  // the word after --complete, host form
  std::vector<HostArgument> Words;  // every other argument, in order
  std::size_t Options;       // how many of Words stand before "--" (all when none)
};

// Kolv's own words taken out of the arguments; the first of --help and
// --version decides, whatever else stands on the line.
KolvWords ReadKolvWords(std::vector<HostArgument> arguments);

constexpr char SwitchOrPath[] = "Command line : switch or path?";
constexpr char NoSuchFile[] = "Command line : no such file";

struct CommandTailRead {
  std::string Tail;       // the words, each read into DOS form, joined with one blank
  const char* Refusal;    // nullptr, or the report the run is refused with
  std::string Complaint;  // an unknown --option: the line for standard error
};

// Reads the words into a DOS tail, asking `files` what each host path names.
// A usage request (/?, /H, also glued to a refused word) wins over a refusal.
CommandTailRead ReadCommandTail(const KolvWords& words, FileServices& files);

}  // namespace kolv
