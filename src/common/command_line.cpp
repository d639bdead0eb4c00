#include "common/command_line.h"

#include <limits>

#include "base/text.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/storage.h"

namespace kolv {
namespace {

// Where a word stands in the joined line.
struct WordPlace {
  std::uint32_t Start;
  std::uint32_t Length;
};

SwitchNode* switchList;
// Heap blocks of the running line; nullptr for an empty or refused one.
char* joinedLine;
WordPlace* wordPlaces;
std::uint32_t joinedLength;
std::uint32_t wordCount;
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

// A word's filespec is its text before the first '/'. It fits when it is held
// whole where the search reads it: a path's characters, and an extension of
// ExtensionLength after the first '.' of its last part (after the drive's
// ':' and the last '\'; a leading ".." there is the parent, not a dot).
bool FilespecFits(const char* word, std::size_t length) {
  std::size_t end = 0;
  while (end < length && word[end] != '/') ++end;
  if (end > PathSize) return false;
  std::size_t leaf = 0;
  for (std::size_t at = 0; at < end; ++at) {
    if (word[at] == ':') {
      leaf = at + 1;
      break;
    }
  }
  bool slash = false;
  for (std::size_t at = leaf; at < end; ++at) {
    if (word[at] == '\\') {
      leaf = at + 1;
      slash = true;
    }
  }
  if (!slash && end - leaf >= 2 && word[leaf] == '.' && word[leaf + 1] == '.') leaf += 2;
  std::size_t dot = leaf;
  while (dot < end && word[dot] != '.') ++dot;
  return dot == end || end - dot - 1 <= ExtensionLength;
}

// The first reading of the tail: the number of words and of joined
// characters, whether every filespec fits, and the lone switch letters. It
// stops at the first word that does not fit.
void MeasureCommandLine(std::size_t& words, std::size_t& joined) {
  lineFits = true;
  loneLetters = 0;
  words = 0;
  joined = 0;
  std::size_t length = 0;
  for (const char* word = NextWord(CommandTail(), length); word != nullptr;
       word = NextWord(word + length, length)) {
    joined += 1 + length;
    // The joined line and its NUL are counted in 32 bits.
    if (!FilespecFits(word, length) || joined >= std::numeric_limits<std::uint32_t>::max()) {
      lineFits = false;
      return;
    }
    ++words;
    loneLetters |= LoneLetters(word, length);
  }
}

// The second reading: each word after one blank into the joined line, and
// its place into the index.
void JoinCommandWords(std::size_t words, std::size_t joined) {
  joinedLine = static_cast<char*>(AllocBlock(joined + 1));
  if (words > 0) wordPlaces = static_cast<WordPlace*>(AllocBlock(words * sizeof(WordPlace)));
  std::size_t at = 0;
  std::size_t length = 0;
  for (const char* word = NextWord(CommandTail(), length); word != nullptr;
       word = NextWord(word + length, length)) {
    joinedLine[at++] = ' ';
    wordPlaces[wordCount++] = WordPlace{static_cast<std::uint32_t>(at),
                                        static_cast<std::uint32_t>(length)};
    for (std::size_t i = 0; i < length; ++i) joinedLine[at++] = word[i];
  }
  joinedLine[at] = '\0';
  joinedLength = static_cast<std::uint32_t>(at);
}

void AddSwitch(const char* token, std::size_t length) {
  auto* node = static_cast<SwitchNode*>(AllocBlock(sizeof(SwitchNode) + length + 1));
  char* text = reinterpret_cast<char*>(node + 1);
  CopyText(text, length + 1, token, length);
  node->Next = switchList;
  node->Text = text;
  switchList = node;
}

// Text before the first '/' never becomes a switch; each switch runs from
// just after its '/' to the next '/' or the line's end, and a '/' at the very
// end gives none.
void SplitSwitches() {
  std::uint32_t at = 0;
  while (at < joinedLength && joinedLine[at] != '/') ++at;
  if (at < joinedLength) ++at;
  while (at < joinedLength) {
    std::uint32_t start = at;
    while (at < joinedLength && joinedLine[at] != '/') ++at;
    AddSwitch(joinedLine + start, at - start);
    if (at < joinedLength) ++at;
  }
}

const SwitchNode* FindSwitch(const SwitchNode* node, const char* key, bool& found) {
  std::size_t keyLength = TextLength(key, LineSize);
  found = false;
  while (!found && node != nullptr) {
    // The switch's first characters, as many as the key has (all of a
    // shorter one).
    std::size_t k = TextLength(node->Text, keyLength);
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

void CommandWord(std::uint32_t n, char* word, std::size_t size) {
  if (size > 0) word[0] = '\0';
  if (n == 0 || n > wordCount) return;
  const WordPlace& place = wordPlaces[n - 1];
  CopyText(word, size, joinedLine + place.Start, place.Length);
}

std::uint32_t CommandWordCount() { return wordCount; }

void BuildSwitchList() {
  switchList = nullptr;
  joinedLine = nullptr;
  wordPlaces = nullptr;
  joinedLength = 0;
  wordCount = 0;
  std::size_t words = 0;
  std::size_t joined = 0;
  MeasureCommandLine(words, joined);
  // A line that does not fit is refused once the screen is open; its words
  // are never read again.
  if (!lineFits) return;
  JoinCommandWords(words, joined);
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

const char* JoinedLine() { return joinedLine != nullptr ? joinedLine : ""; }

std::uint32_t JoinedLength() { return joinedLength; }

}  // namespace kolv
