#pragma once
// List verification: the whole list, paged, then one Y/N question.

#include <cstdint>

#include "search/file_list.h"

namespace kolv {

// Lines per page before "More ... Press any key".
constexpr std::uint16_t ListPageLines = 13;

// True when the answer was Y.
bool VerifyList(FileList list);

// One line of the list, counted; pauses when the count reaches the page
// length. False when the pause was answered with Q or Esc: the list is left
// there, as N leaves it at the question.
bool WriteListLine(const char* text, std::size_t size, std::uint16_t& lineCount,
                   std::uint16_t pageLength);

}  // namespace kolv
