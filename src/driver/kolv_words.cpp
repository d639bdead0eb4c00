#include "driver/kolv_words.h"

#include <string_view>
#include <utility>

#include "driver/usage.h"
#include "platform/read_ahead_threads.h"

namespace kolv {
namespace {

// How a word of Kolv's is written, and so how it is read.
enum class WordForm {
  Asks,       // alone; the first word that asks decides
  NextWord,   // the argument after it is its word, whatever that is
  Number,     // a number from 0 to MostReadAheadThreads after its '='; the last counts
  SwitchesOn, // alone, its Setting on for the run, however often it stands
  EndsWords,  // every argument after it is the user's
};

struct KolvWord {
  std::string_view Word;  // with Number, up to and including its '='
  WordForm Form;
  KolvRequest Request;  // what it asks for; with Number, what a bad number asks for
  const char* Shown;    // how --help shows it, nullptr where it does not
  const char* Meaning;
  bool KolvWords::*Setting = nullptr;  // with SwitchesOn, what it switches on
};

constexpr KolvWord KolvWordTable[] = {
    {"--help", WordForm::Asks, KolvRequest::Help, "kolv --help", "this text"},
    {"--version", WordForm::Asks, KolvRequest::Version, "kolv --version", "the version"},
    // A Linux user's -h asks for --help, whether or not a file has that name.
    {"-h", WordForm::Asks, KolvRequest::Help, nullptr, nullptr},
    {"--complete", WordForm::NextWord, KolvRequest::Complete, "kolv --complete WORD",
     "the names that complete WORD, for the shell"},
    {"--read-ahead=", WordForm::Number, KolvRequest::BadReadAhead, "--read-ahead=N",
     "threads reading directories ahead"},
    {"--trash", WordForm::SwitchesOn, KolvRequest::Run, "--trash",
     "the files go to the trash, not deleted (Linux)", &KolvWords::Trash},
    {"--dry-run", WordForm::SwitchesOn, KolvRequest::Run, "--dry-run",
     "the list on standard output, nothing deleted", &KolvWords::DryRun},
    {"--", WordForm::EndsWords, KolvRequest::Run, "--",
     "every word after it is a file, none a switch"},
};

// The words' column in --help.
constexpr std::size_t ShownCells = 22;

const KolvWord* FindKolvWord(std::string_view argument) {
  for (const KolvWord& word : KolvWordTable) {
    if (word.Form == WordForm::Number ? argument.substr(0, word.Word.size()) == word.Word
                                      : argument == word.Word)
      return &word;
  }
  return nullptr;
}

// The row of the word that asks for `request`.
const KolvWord& WordAsking(KolvRequest request) {
  for (const KolvWord& word : KolvWordTable)
    if (word.Request == request) return word;
  return KolvWordTable[0];
}

// Decimal digits alone, no sign, up to the cap; -1 for anything else.
int ReadNumber(std::string_view text) {
  if (text.empty()) return -1;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
    if (number > MostReadAheadThreads) return -1;
  }
  return number;
}

// The numbers a number word takes, as its help line and its refusal say them.
std::string NumberRange() { return "0 to " + std::to_string(MostReadAheadThreads); }

}  // namespace

KolvWords ReadKolvWords(std::vector<HostArgument> arguments) {
  KolvWords words{KolvRequest::Run, -1, false, false, "", {}, 0};
  // What asks for something when no word decides, in the order it ranks:
  // a word without its number, then the completion.
  const KolvWord* badNumber = nullptr;
  const KolvWord* completion = nullptr;
  bool ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    HostArgument& argument = arguments[i];
    const KolvWord* word = ended ? nullptr : FindKolvWord(argument.Host);
    if (word == nullptr) {
      words.Words.push_back(std::move(argument));
      continue;
    }
    switch (word->Form) {
      case WordForm::Asks:
        if (words.Request == KolvRequest::Run) words.Request = word->Request;
        break;
      case WordForm::NextWord:
        completion = word;
        if (i + 1 < arguments.size()) words.CompleteWord = arguments[++i].Host;
        break;
      case WordForm::Number:
        if (const int number =
                ReadNumber(std::string_view(argument.Host).substr(word->Word.size()));
            number >= 0)
          words.ReadAhead = number;
        else
          badNumber = word;
        break;
      case WordForm::SwitchesOn:
        words.*(word->Setting) = true;
        break;
      case WordForm::EndsWords:
        ended = true;
        words.Options = words.Words.size();
        break;
    }
  }
  if (!ended) words.Options = words.Words.size();
  if (words.Request == KolvRequest::Run && badNumber != nullptr) words.Request = badNumber->Request;
  if (words.Request == KolvRequest::Run && completion != nullptr)
    words.Request = completion->Request;
  return words;
}

std::string KolvWordLines() {
  std::string text;
  for (const KolvWord& word : KolvWordTable) {
    if (word.Shown == nullptr) continue;
    std::string line = std::string("   ") + word.Shown;
    line.resize(3 + ShownCells, ' ');
    line += word.Meaning;
    if (word.Form == WordForm::Number) line += ", " + NumberRange();
    text += line + '\n';
  }
  return text;
}

std::string KolvWordCompletions(std::string_view typed) {
  std::string lines;
  for (const KolvWord& word : KolvWordTable)
    // --complete is the shells' own word, never theirs to complete.
    if (word.Shown != nullptr && word.Form != WordForm::NextWord &&
        word.Word.substr(0, typed.size()) == typed)
      lines += std::string(word.Word) + '\n';
  return lines;
}

KolvAnswer AnswerKolvWords(const KolvWords& words, const char* version) {
  switch (words.Request) {
    case KolvRequest::Version:
      return KolvAnswer{true, std::string("kolv ") + version + '\n', "", 0};
    case KolvRequest::Help:
      return KolvAnswer{true, UsageText(), "", 0};
    case KolvRequest::BadReadAhead: {
      // The word as the user writes it, without its '='.
      const std::string_view word = WordAsking(words.Request).Word;
      return KolvAnswer{true, "",
                        "kolv: " + std::string(word.substr(0, word.size() - 1)) +
                            " takes a number from " + NumberRange() + '\n',
                        2};
    }
    default:
      break;
  }
  return KolvAnswer{false, "", "", 0};
}

}  // namespace kolv
