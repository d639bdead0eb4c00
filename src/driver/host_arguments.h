#pragma once
// The host's arguments read the way its user means them, into the DOS command
// tail the program reads. Kolv's own words come first (driver/kolv_words);
// then each argument is a host entry, a pattern in a host directory, a switch
// word, a Linux user's word or DOS text, and is refused wherever the host's
// reading and the DOS reading of it could differ. What the tail cannot carry
// (a Linux word's case, the entries named exactly) goes to the file services.

#include <string>

#include "driver/kolv_words.h"
#include "platform/backends.h"

namespace kolv {

constexpr char SwitchOrPath[] = "Command line : switch or path?";
constexpr char NoSuchFile[] = "Command line : no such file";
// A path its user's permissions keep from being looked at: it may exist.
constexpr char AccessDenied[] = "Command line : access denied";
constexpr char NotDosPattern[] = "Command line : not a DOS pattern";
constexpr char ADirectory[] = "Command line : a directory";
// A filespec longer than the path it is read into: cut, it could name
// other files.
constexpr char TooLong[] = "Command line : too long";
// Under --trash, a filespec in a trash (an info taken would lose where its
// file came from).
constexpr char InsideATrash[] = "Command line : inside a trash";

struct CommandTailRead {
  std::string Tail;       // the words, each read into DOS form, joined with one blank
  std::string Refusal;    // empty, or the report the run is refused with, naming its word
  std::string Complaint;  // an unknown option: the line for standard error
};

// The report of a refused word: the report, then the word as typed between
// parentheses, quoted where a terminal could take a byte of it for a control.
// A directory named beside other files says how to name its files.
std::string RefusalOf(const char* report, const std::string& word);

// Reads the words into a DOS tail, asking `files` what each host path names
// and telling it how each pattern reads and which entries are named exactly.
// A usage request (/?, /H, also glued to a refused word) wins over a refusal.
CommandTailRead ReadCommandTail(const KolvWords& words, FileServices& files);

}  // namespace kolv
