#pragma once
// Compacting a table that stays for the run once the walk is done with it:
// only the entries whose names are in use stay (those given out, and those
// leading to tables in memory), renumbered in host name order, each keeping
// its short name. Every name it let go is read again, and named anew around
// the kept ones, before the table is searched again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/linux/files/host_table.h"
#include "platform/linux/files/table_block.h"

namespace kolv {

// What a compaction works in, kept from one to the next: the walk compacts
// a table at nearly every directory it leaves.
struct CompactionRoom {
  std::vector<std::uint32_t> Renumbered;
  std::vector<HostEntry> Entries;
  std::vector<char> Names;
  std::vector<std::uint32_t> Index;
};

// Nothing may hold an entry number of the table but its children. Its new
// block comes from `arena`. The number of entries let go.
std::size_t CompactTable(HostTable* table, BlockArena& arena, CompactionRoom& room);

}  // namespace kolv
