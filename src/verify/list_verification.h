#pragma once
// List verification: the whole list, paged, then one Y/N question.

#include <cstdint>

#include "search/file_list.h"

namespace kolv {

// Lines per page before "More ... Press any key".
constexpr std::uint16_t ListPageLines = 13;

// True when the answer was Y.
bool VerifyList(FileList list);

// The list the question is about, for a reader of the record: its count,
// then every file line in the order shown (a file listed twice twice). Also
// the whole answer of a run under --dry-run.
void RecordList(FileList list);

// One line of the list, counted; pauses when the count reaches the page
// length. False when the pause was answered with Q or Esc: the list is left
// there, as N leaves it at the question.
bool WriteListLine(const char* text, std::size_t size, std::uint16_t& lineCount,
                   std::uint16_t pageLength);

}  // namespace kolv
