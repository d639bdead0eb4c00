#pragma once
// A table's short names: given to new entries, found by their 11-byte form
// in an index of entry numbers sorted by it, and written out.

#include <cstdint>
#include <string_view>

#include "platform/dos.h"
#include "platform/linux/files/host_table.h"

namespace kolv {

// Gives the `count` entries from `first` on (new, in host name order among
// themselves) their short names and puts them in the index, which has room
// for them.
void NameNewEntries(HostTable* table, std::uint32_t first, std::uint32_t count,
                    const std::uint32_t* nameLengths);

// The entry's short name, empty when it has none.
void ShortNameOf(const HostEntry& entry, char (&text)[NameSize]);

// The number of the entry of this short name, gone or not, or NoEntry.
std::uint32_t FindShortName(const HostTable* table, std::string_view name);
// The same for a short name in 11-byte form.
std::uint32_t FindEleven(const HostTable* table, const char* eleven);

}  // namespace kolv
