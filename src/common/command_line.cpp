#include "common/command_line.h"

#include "base/text.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/storage.h"

namespace kolv {
namespace {

SwitchNode* switchList;
char joinedLine[LineSize];
bool lineFits;
// The letters of the switch words of single letters (/N, /S/N), upper-cased,
// one bit each from A.
std::uint32_t loneLetters;

// Each option's switch letter and the flag it sets. A letter read only from
// a switch word of single letters is read neither out of a longer switch
// (/Now, /nix, /null are host paths as often as switches) nor off the end of
// a filespec (*.BAK/N): N takes every question away.
struct OptionSwitch {
  char Letter;
  bool OptionFlags::*Flag;
  bool OnlyAlone;
};

constexpr OptionSwitch OptionSwitches[] = {
    {'S', &OptionFlags::IncludeSubdirs, false},
    {'R', &OptionFlags::StartAtRoot, false},
    {'I', &OptionFlags::IndividualVerify, false},
    {'N', &OptionFlags::NoVerify, true},
};

// The comma and every code from 1 to 32; codes 128 to 255 belong to words.
bool IsSeparator(char c) {
  auto code = static_cast<unsigned char>(c);
  return c == ',' || (code >= 1 && code <= 32);
}

// The first word at or after `at` and its length; nullptr when only
// separators are left.
const char* NextWord(const char* at, std::size_t& length) {
  while (IsSeparator(*at)) ++at;
  if (*at == '\0') return nullptr;
  length = 0;
  while (at[length] != '\0' && !IsSeparator(at[length])) ++length;
  return at;
}

std::uint32_t LetterBit(char letter) { return std::uint32_t{1} << (UpperCaseChar(letter) - 'A'); }

// The letters of a switch word that is '/' and single letters alone (/N,
// /S/N); none for any other word.
std::uint32_t LoneLetters(const char* word, std::size_t length) {
  if (length < 2 || length % 2 != 0) return 0;
  std::uint32_t letters = 0;
  for (std::size_t at = 0; at < length; at += 2) {
    if (word[at] != '/' || !IsLetter(word[at + 1])) return 0;
    letters |= LetterBit(word[at + 1]);
  }
  return letters;
}

// A filespec (a word's text before its first '/') that fits the joined line
// fits a path too, so it is never cut (cut, it could name other files).
static_assert(PathSize >= LineSize - 1);

// One reading of the whole tail, before anything else reads it: the line fits
// when the joined words fit `JoinedLine` (cut, a late /I would be lost). It
// stops at the first word that does not fit.
void MeasureCommandLine() {
  lineFits = true;
  loneLetters = 0;
  std::size_t joined = 0;
  std::size_t length = 0;
  for (const char* word = NextWord(CommandTail(), length); word != nullptr;
       word = NextWord(word + length, length)) {
    joined += 1 + length;
    if (joined > LineSize) {
      lineFits = false;
      return;
    }
    loneLetters |= LoneLetters(word, length);
  }
}

void JoinCommandWords() {
  joinedLine[0] = '\0';
  std::uint16_t count = CommandWordCount();
  for (unsigned i = 1; i <= count; ++i) {
    char word[LineSize];
    AppendText(joinedLine, " ");
    CommandWord(static_cast<std::uint16_t>(i), word);
    AppendText(joinedLine, word);
  }
}

// The text up to and including the first '/' is removed; all of it when the
// line holds none.
void SkipPast(char (&line)[LineSize], std::size_t& at) {
  std::size_t length = TextLength(line);
  while (at < length && line[at] != '/') ++at;
  if (at < length) ++at;
}

// The text before the next '/' (or the rest), removed with its '/'.
void TakeToken(char (&line)[LineSize], std::size_t& at, char (&token)[LineSize]) {
  std::size_t length = TextLength(line);
  std::size_t start = at;
  while (at < length && line[at] != '/') ++at;
  CopyText(token, LineSize, line + start, at - start);
  if (at < length) ++at;
}

void AddSwitch(const char (&token)[LineSize]) {
  SwitchNode* node = AllocRecord<SwitchNode>();
  node->Next = switchList;
  CopyText(node->Text, token);
  switchList = node;
}

void SplitSwitches() {
  char line[LineSize];
  CopyText(line, joinedLine);
  std::size_t at = 0;
  SkipPast(line, at);
  while (at < TextLength(line)) {
    char token[LineSize];
    TakeToken(line, at, token);
    AddSwitch(token);
  }
}

const SwitchNode* FindSwitch(const SwitchNode* node, const char* key, bool& found) {
  std::size_t keyLength = TextLength(key, LineSize);
  found = false;
  while (!found && node != nullptr) {
    std::size_t k = TextLength(node->Text);
    if (k > keyLength) k = keyLength;
    if (TextEquals(node->Text, k, key, keyLength))
      found = true;
    else
      node = node->Next;
  }
  return node;
}

// The upper-case letter first; the lower-case one only when it is absent.
bool OptionPresent(const OptionSwitch& option) {
  if (option.OnlyAlone) return (loneLetters & LetterBit(option.Letter)) != 0;
  const char upper[2] = {option.Letter, '\0'};
  const char lower[2] = {static_cast<char>(option.Letter - 'A' + 'a'), '\0'};
  return SwitchPresent(upper) || SwitchPresent(lower);
}

}  // namespace

void CommandWord(std::uint16_t n, char* word, std::size_t size) {
  if (size > 0) word[0] = '\0';
  if (n == 0) return;
  std::size_t length = 0;
  const char* at = NextWord(CommandTail(), length);
  for (std::uint16_t index = 1; at != nullptr && index != n; ++index)
    at = NextWord(at + length, length);
  if (at != nullptr) CopyText(word, size, at, length);
}

std::uint16_t CommandWordCount() {
  std::uint16_t count = 0;
  std::size_t length = 0;
  // The count is 16 bits wide: it stops at its largest value.
  for (const char* at = NextWord(CommandTail(), length); at != nullptr && count != 0xFFFF;
       at = NextWord(at + length, length))
    ++count;
  return count;
}

void BuildSwitchList() {
  switchList = nullptr;
  joinedLine[0] = '\0';
  MeasureCommandLine();
  // A line that does not fit is refused once the screen is open; its words
  // are never read again.
  if (!lineFits) return;
  JoinCommandWords();
  SplitSwitches();
}

bool CommandLineFits() { return lineFits; }

bool SwitchPresent(const char* key) {
  bool found;
  FindSwitch(switchList, key, found);
  return found;
}

void StripSwitches(char* word, std::size_t size) {
  for (std::size_t i = 0; i < size && word[i] != '\0'; ++i) {
    if (word[i] == '/') {
      word[i] = '\0';
      return;
    }
  }
}

void ReadOptions(bool& IncludeSubdirs, bool& StartAtRoot, bool& IndividualVerify,
                 bool& NoVerify) {
  OptionFlags flags{};
  for (const OptionSwitch& option : OptionSwitches) flags.*option.Flag = OptionPresent(option);
  IncludeSubdirs = flags.IncludeSubdirs;
  StartAtRoot = flags.StartAtRoot;
  IndividualVerify = flags.IndividualVerify;
  NoVerify = flags.NoVerify;
}

const SwitchNode* SwitchList() { return switchList; }

const char (&JoinedLine())[LineSize] { return joinedLine; }

}  // namespace kolv
