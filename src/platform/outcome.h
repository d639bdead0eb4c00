#pragma once
// What the run came to, noted as it goes, for the lines the host writes
// below the screen once it ends: how many files were deleted, whether a
// search found any, how many directories were left out for their path length
// or because they could not be read, whether what was deleted went to the
// trash instead, and the host's reason of a refused erase.

#include <cstddef>
#include <string>

namespace kolv {

struct RunOutcome {
  std::size_t FilesDeleted;   // each Erase that removed its file
  std::size_t FilesFound;     // the list's file lines, once the search ended
  bool SearchEnded;           // the search ran to its end
  std::size_t NotSearched;    // directories left out for their path length
  bool CommandLineRefused;    // the run was refused for its command line
  bool Trashing;              // each file Erase removed went to the trash
  std::size_t Unreadable = 0;  // directories that could not be read whole
  std::string EraseRefusal{};  // the record's line of the last refused erase, '\n' ended; empty for none
};

// Starts the run's outcome afresh (platform start-up), for file services
// that trash what Erase takes when `trashing`.
void StartOutcome(bool trashing);
// The search ended with `files` file lines in the list.
void NoteSearchEnded(std::size_t files);
// A file removed by Erase (deleted, or moved into the trash).
void NoteFileDeleted();
// A directory not entered, or a start directory not searched, because its
// search text would not fit.
void NoteNotSearched();
// A directory the search could not read whole.
void NoteUnreadable();

// An erase was refused: `line` is the record's line saying why.
void NoteEraseRefused(const std::string& line);

// The command line is refused: its report is all the run says.
void NoteCommandLineRefused();

const RunOutcome& Outcome();

}  // namespace kolv
