#include "platform/outcome.h"

namespace kolv {
namespace {

RunOutcome outcome;

}  // namespace

void StartOutcome(bool trashing) {
  outcome = RunOutcome{};
  outcome.Trashing = trashing;
}

void NoteSearchEnded(std::size_t files) {
  outcome.SearchEnded = true;
  outcome.FilesFound = files;
}

void NoteFileDeleted() { ++outcome.FilesDeleted; }

void NoteNotSearched() { ++outcome.NotSearched; }

void NoteUnreadable() { ++outcome.Unreadable; }
void NoteEraseRefused(const std::string& line) { outcome.EraseRefusal = line; }

void NoteCommandLineRefused() { outcome.CommandLineRefused = true; }

const RunOutcome& Outcome() { return outcome; }

}  // namespace kolv
