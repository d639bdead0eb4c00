/*
 * Moves the state to and from a record by copying bytes, so the reserved area needs no alignment
 * for SearchState.
 */
#include "platform/portable/search_state.h"

#include <cstring>

namespace kolv {

void PutSearchState(SearchRecord& rec, const SearchState& state) {
  std::memset(rec.Reserved, 0, sizeof rec.Reserved);
  std::memcpy(rec.Reserved, &state, sizeof state);
}

SearchState SearchStateOf(const SearchRecord& rec) {
  SearchState state;
  std::memcpy(&state, rec.Reserved, sizeof state);
  return state;
}

}  // namespace kolv
