#pragma once
// A host name as the screen's cells: one cell for each UTF-8 character, its
// code page 437 code where it has one of 20h or above, else '?' (control
// characters, characters code page 437 lacks, wide and combining ones); one
// '?' for each byte outside a valid UTF-8 character. Nothing is normalised,
// so a decomposed accent shows as its letter and a '?'.

#include <string>
#include <string_view>

namespace kolv {

std::string HostNameCells(std::string_view name);

}  // namespace kolv
