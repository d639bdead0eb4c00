#pragma once
// Compacting a table that stays for the run once the walk is done with it:
// only the entries whose names are in use stay (those given out, and those
// leading to tables in memory), renumbered in host name order, each keeping
// its short name. Every name it let go is read again, and named anew around
// the kept ones, before the table is searched again.

#include <cstddef>

#include "platform/linux/files/host_table.h"
#include "platform/linux/files/table_block.h"

namespace kolv {

// Nothing may hold an entry number of the table but its children. Its new
// block comes from `arena`. The number of entries let go.
std::size_t CompactTable(HostTable* table, BlockArena& arena);

}  // namespace kolv
