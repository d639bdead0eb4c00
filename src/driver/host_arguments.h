#pragma once
// The host's arguments read the way its user means them, into the DOS command
// tail the program reads. Kolv's own words come first (driver/kolv_words);
// then each argument is a host entry, a pattern in a host directory, a switch
// word or DOS text, and is refused wherever the host's reading and the DOS
// reading of it could differ.

#include <string>

#include "driver/kolv_words.h"
#include "platform/backends.h"

namespace kolv {

constexpr char SwitchOrPath[] = "Command line : switch or path?";
constexpr char NoSuchFile[] = "Command line : no such file";
// Followed by the word, in parentheses: under --trash, a file specification
// in a trash (an info taken would lose where its file came from).
constexpr char InsideATrash[] = "Command line : inside a trash";

struct CommandTailRead {
  std::string Tail;       // the words, each read into DOS form, joined with one blank
  std::string Refusal;    // empty, or the report the run is refused with
  std::string Complaint;  // an unknown --option: the line for standard error
};

// Reads the words into a DOS tail, asking `files` what each host path names.
// A usage request (/?, /H, also glued to a refused word) wins over a refusal.
CommandTailRead ReadCommandTail(const KolvWords& words, FileServices& files);

}  // namespace kolv
