/*
 * Turns the command tail into words, a joined line and a linked list of switch texts.
 * BuildSwitchList must run before the option queries: it joins the words with blanks, then cuts
 * that line at each '/' and puts each piece at the head of the list. Queries walk the list
 * comparing beginnings, while CommandWord and CommandWordCount scan the tail afresh on each call.
 */
#include "driver/command_line.h"

#include "base/text.h"
#include "platform/platform.h"
#include "platform/storage.h"

namespace kolv {
namespace {

SwitchNode* switchList;
char joinedLine[LineSize];

// The comma and every code from 1 to 32; codes 128 to 255 belong to words.
bool IsSeparator(char c) {
  // Plain char may be signed; unsigned, codes from 128 stay above 32. Code 0 is no separator, so
  // the scans stop at the tail's end.
  auto code = static_cast<unsigned char>(c);
  return c == ',' || (code >= 1 && code <= 32);
}

void JoinCommandWords() {
  joinedLine[0] = '\0';
  std::uint16_t count = CommandWordCount();
  // Wider than `count`: a 16-bit index would wrap at 65535 and never end the loop.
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
  // The piece has no NUL of its own, so its length is passed as the source size.
  CopyText(token, LineSize, line + start, at - start);
  if (at < length) ++at;
}

void AddSwitch(const char (&token)[LineSize]) {
  SwitchNode* node = AllocRecord<SwitchNode>();
  node->Next = switchList;
  CopyText(node->Text, token);
  switchList = node;
}

// The words *.BAK, /S and /N join as " *.BAK /S /N" and give "S " and "N"; N ends up at the head.
// The blank stays in the text.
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
    // Comparing at most the key's length makes this a prefix test: "S " matches S. An empty text
    // has length 0 and matches no one-letter key.
    if (k > keyLength) k = keyLength;
    if (TextEquals(node->Text, k, key, keyLength))
      found = true;
    else
      node = node->Next;
  }
  return node;
}

void ReadOption(char letter, bool& flag) {
  const char upper[2] = {letter, '\0'};
  // `letter` must be upper case for this arithmetic to give its lower-case form.
  const char lower[2] = {static_cast<char>(letter - 'A' + 'a'), '\0'};
  flag = SwitchPresent(upper);
  if (!flag) flag = SwitchPresent(lower);
}

}  // namespace

void CommandWord(std::uint16_t n, char* word, std::size_t size) {
  if (size > 0) word[0] = '\0';
  if (n == 0) return;
  const char* at = CommandTail();
  for (std::uint16_t index = 1;; ++index) {
    while (IsSeparator(*at)) ++at;
    if (*at == '\0') return;
    if (index == n) break;
    while (*at != '\0' && !IsSeparator(*at)) ++at;
  }
  std::size_t length = 0;
  while (length < size && at[length] != '\0' && !IsSeparator(at[length])) ++length;
  CopyText(word, size, at, length);
}

std::uint16_t CommandWordCount() {
  std::uint16_t count = 0;
  // One byte is enough to tell a word from none: it holds the word's first character, or NUL past
  // the last word.
  char probe[1];
  // The count is 16 bits wide: it stops at its largest value.
  do {
    CommandWord(static_cast<std::uint16_t>(count + 1), probe);
  } while (TextLength(probe) != 0 && ++count != 0xFFFF);
  return count;
}

void BuildSwitchList() {
  switchList = nullptr;
  JoinCommandWords();
  SplitSwitches();
}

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
  ReadOption('S', IncludeSubdirs);
  ReadOption('R', StartAtRoot);
  ReadOption('I', IndividualVerify);
  ReadOption('N', NoVerify);
}

const SwitchNode* SwitchList() { return switchList; }

const char (&JoinedLine())[LineSize] { return joinedLine; }

}  // namespace kolv
