#pragma once
// What a search record's reserved bytes carry between find first and find
// next, in one encoding for every backend: the start of the file services
// that wrote it (0 in a record no search wrote), the search, its generation
// (a reused search slot gets a new one) and the position of the next entry.

#include <cstdint>

#include "platform/dos.h"

namespace kolv {

struct SearchState {
  std::uint32_t Start;
  std::uint32_t Index;
  std::uint32_t Generation;
  std::uint32_t Position;
};
static_assert(sizeof(SearchState) <= sizeof(SearchRecord::Reserved));

// The start of a backend whose searches never outlive it: any record it
// wrote carries this, a record nobody wrote never does.
constexpr std::uint32_t OnlyStart = 1;

// Writes the state, the rest of the reserved bytes zero.
void PutSearchState(SearchRecord& rec, const SearchState& state);

SearchState SearchStateOf(const SearchRecord& rec);

}  // namespace kolv
