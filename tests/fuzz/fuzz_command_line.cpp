// The command line: any command tail, on a heap that may run out while the
// switch list is built. A line is held whole or refused; words, switch texts
// and the flags of a line held must keep to their rules whatever the tail
// holds; running out of heap is the only report.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "common/command_line.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos.h"

namespace kolv {
namespace {

std::string tail;

bool IsSeparator(char c) {
  auto code = static_cast<unsigned char>(c);
  return c == ',' || (code >= 1 && code <= 32);
}

// The tail as the platform keeps it: up to its NUL, leading blanks skipped.
const char* KeptTail() {
  const char* at = tail.c_str();
  while (*at == ' ') ++at;
  return at;
}

// Every word of the tail in order, each standing between separators (or cut
// at the array's size), and nothing but separators between and around them.
template <std::size_t N>
void CheckWords(std::uint32_t count) {
  const char* kept = KeptTail();
  std::size_t keptLength = std::strlen(kept);
  std::size_t at = 0;
  for (std::uint32_t n = 1; n <= count; ++n) {
    char word[N];
    CommandWord(n, word);
    std::size_t length = TextLength(word);
    FuzzCheck(length > 0, "a word below the count is empty");
    while (at < keptLength && IsSeparator(kept[at])) ++at;
    FuzzCheck(at + length <= keptLength && std::memcmp(kept + at, word, length) == 0,
              "a word is not the next run of the tail");
    at += length;
    if (length < N) {
      FuzzCheck(at == keptLength || IsSeparator(kept[at]), "a word ends inside a run");
    } else {
      while (at < keptLength && !IsSeparator(kept[at])) ++at;
    }
  }
  while (at < keptLength && IsSeparator(kept[at])) ++at;
  FuzzCheck(at == keptLength, "the tail holds more words than counted");

  char past[N];
  CommandWord(count + 1, past);
  FuzzCheck(TextLength(past) == 0, "a word past the count");
  CommandWord(0, past);
  FuzzCheck(TextLength(past) == 0, "word 0 is not empty");
}

// What the search driver does with each word: no '/' is left, and what is
// left is the start of the word.
void CheckStripped(std::uint32_t count) {
  for (std::uint32_t n = 1; n <= count; ++n) {
    char word[PathSize];
    CommandWord(n, word);
    char stripped[PathSize];
    std::memcpy(stripped, word, sizeof word);
    StripSwitches(stripped);
    std::size_t length = TextLength(stripped);
    FuzzCheck(std::memchr(stripped, '/', length) == nullptr, "a '/' survives StripSwitches");
    FuzzCheck(std::memcmp(stripped, word, length) == 0, "StripSwitches changed the word");
  }
}

bool SwitchStartsWith(char letter) {
  for (const SwitchNode* node = SwitchList(); node != nullptr; node = node->Next)
    if (node->Text[0] == letter) return true;
  return false;
}

// The words of the tail, read here on their own.
std::vector<std::string> TailWords() {
  std::vector<std::string> words;
  std::string word;
  for (const char* at = KeptTail();; ++at) {
    if (*at == '\0' || IsSeparator(*at)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*at == '\0') return words;
    } else {
      word += *at;
    }
  }
}

bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// '/' and single letters each after a '/'; true when one of them is N or n.
bool SwitchWordWithN(const std::string& word) {
  if (word.size() < 2 || word[0] != '/') return false;
  bool n = false;
  for (std::size_t i = 0; i < word.size(); i += 2) {
    if (i + 1 >= word.size() || word[i] != '/' || !Letter(word[i + 1])) return false;
    n = n || word[i + 1] == 'N' || word[i + 1] == 'n';
  }
  return n;
}

// A word's filespec: its text before the first '/'.
std::string Filespec(const std::string& word) { return word.substr(0, word.find('/')); }

// The extension the search reads from a filespec: after the first '.' of its
// last part (after the drive's ':' and the last '\\', a leading ".." of a
// part without '\\' skipped as the parent).
std::size_t ExtensionLengthOf(const std::string& filespec) {
  const std::size_t colon = filespec.find(':');
  const std::string rest = colon == std::string::npos ? filespec : filespec.substr(colon + 1);
  std::string leaf = rest;
  const std::size_t slash = rest.rfind('\\');
  if (slash != std::string::npos)
    leaf = rest.substr(slash + 1);
  else if (leaf.rfind("..", 0) == 0)
    leaf = leaf.substr(2);
  const std::size_t dot = leaf.find('.');
  return dot == std::string::npos ? 0 : leaf.size() - dot - 1;
}

// A line fits, however long, when each filespec fits a path and its extension
// the three characters it is read into; a line that does not fit leaves
// nothing behind, one that fits is joined whole, each word after one blank.
bool CheckFit(const std::vector<std::string>& words) {
  std::string joined;
  bool fits = true;
  for (const std::string& word : words) {
    joined += ' ' + word;
    const std::string filespec = Filespec(word);
    if (filespec.size() > PathSize || ExtensionLengthOf(filespec) > ExtensionLength) fits = false;
  }
  FuzzCheck(CommandLineFits() == fits, "the line's fit");
  if (!fits) {
    FuzzCheck(SwitchList() == nullptr, "a refused line left switches");
    FuzzCheck(JoinedLength() == 0 && JoinedLine()[0] == '\0', "a refused line left its joined text");
    FuzzCheck(CommandWordCount() == 0, "a refused line left words");
  } else {
    FuzzCheck(JoinedLength() == joined.size() && JoinedLine() == joined, "the joined line");
  }
  return fits;
}

// One switch for every '/' of the joined line but a last one; none of them
// holds a '/'; S, R and I are set exactly when some switch begins with their
// letter, N when a switch word holds it.
void CheckSwitches(const std::vector<std::string>& words) {
  const char* joined = JoinedLine();
  std::size_t joinedLength = JoinedLength();
  std::size_t slashes = 0;
  for (std::size_t i = 0; i < joinedLength; ++i)
    if (joined[i] == '/') ++slashes;
  if (joinedLength > 0 && joined[joinedLength - 1] == '/') --slashes;
  std::size_t switches = 0;
  for (const SwitchNode* node = SwitchList(); node != nullptr; node = node->Next) {
    ++switches;
    FuzzCheck(std::strchr(node->Text, '/') == nullptr,
              "a switch text holds a '/'");
  }
  FuzzCheck(switches == slashes, "switches and slashes differ in number");

  bool noVerify = false;
  for (const std::string& word : words) noVerify = noVerify || SwitchWordWithN(word);
  OptionFlags flags{};
  ReadOptions(flags.IncludeSubdirs, flags.StartAtRoot, flags.IndividualVerify, flags.NoVerify);
  FuzzCheck(flags.IncludeSubdirs == (SwitchStartsWith('S') || SwitchStartsWith('s')), "flag S");
  FuzzCheck(flags.StartAtRoot == (SwitchStartsWith('R') || SwitchStartsWith('r')), "flag R");
  FuzzCheck(flags.IndividualVerify == (SwitchStartsWith('I') || SwitchStartsWith('i')), "flag I");
  FuzzCheck(flags.NoVerify == noVerify, "flag N");
  FuzzCheck(SwitchPresent("H") == SwitchStartsWith('H'), "switch H");
}

void Body() {
  BuildSwitchList();
  std::vector<std::string> words = TailWords();
  if (!CheckFit(words)) return;
  std::uint32_t count = CommandWordCount();
  FuzzCheck(count == words.size(), "the word count");
  CheckWords<1>(count);
  CheckWords<PathSize>(count);
  CheckWords<LineSize>(count);
  CheckStripped(count);
  CheckSwitches(words);
}

}  // namespace
}  // namespace kolv

// The first byte sizes the heap, from room for a few switches to room for
// all a line can hold; the rest is the command tail.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kolv;
  FuzzInput input{data, size, 0};
  std::size_t heap = 256 + std::size_t{TakeByte(input)} * 160;
  tail = TakeRest(input);
  FuzzRun run{tail.c_str(), nullptr, heap};
  int code = RunInPlatform(run, Body);
  if (code != -1)
    FuzzCheck(code == 1 && FuzzOutput() == "Storage, Fatal error : Heap overflow\n",
              "the command line ended the run other than by running out of heap");
  return 0;
}
