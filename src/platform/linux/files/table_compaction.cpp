/*
 * Shrinks a table to the entries that are in use or lead to a child table, and numbers them anew
 * in host name order. One array maps each old number to its new one, with NoEntry for an entry let
 * go, and the short name index, the identities set apart and the children are translated through
 * it. Survivors wait in the room's buffers until the new block is there.
 */
#include "platform/linux/files/table_compaction.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kolv {

std::size_t CompactTable(HostTable* table, BlockArena& arena, CompactionRoom& room) {
  const auto count = static_cast<std::uint32_t>(table->Entries.size());
  std::vector<std::uint32_t>& renumbered = room.Renumbered;
  renumbered.assign(count, NoEntry);
  // Zero only marks an entry as kept; the pass in host name order puts the real number in.
  for (std::uint32_t i = 0; i < count; ++i)
    if (table->Entries[i].InUse) renumbered[i] = 0;
  for (const auto& child : table->Children) renumbered[child.first] = 0;

  std::uint32_t kept = 0;
  std::size_t nameBytes = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    if (renumbered[i] != NoEntry) {
      ++kept;
      nameBytes += std::strlen(HostNameOf(table, table->Entries[i])) + 1;
    }
  // In host name order, so that no order of their own is needed.
  std::vector<HostEntry>& entries = room.Entries;
  entries.clear();
  entries.reserve(kept);
  std::vector<char>& names = room.Names;
  names.clear();
  names.reserve(nameBytes);
  // With host name order 2, 0, 1 and entry 0 let go, entry 2 becomes 0 and entry 1 stays 1.
  for (std::uint32_t position = 0; position < count; ++position) {
    std::uint32_t number = EntryAt(table, position);
    if (renumbered[number] == NoEntry) continue;
    renumbered[number] = static_cast<std::uint32_t>(entries.size());
    HostEntry entry = table->Entries[number];
    const char* name = HostNameOf(table, entry);
    entry.NameAt = static_cast<std::uint32_t>(names.size());
    names.insert(names.end(), name, name + std::strlen(name) + 1);
    entries.push_back(entry);
  }
  // The index stays in short name order with the kept entries alone.
  std::vector<std::uint32_t>& index = room.Index;
  index.clear();
  index.reserve(kept);
  for (std::uint32_t number : IndexOf(table))
    if (renumbered[number] != NoEntry) index.push_back(renumbered[number]);

  if (table->Extra != nullptr) {
    TableExtra& extra = *table->Extra;
    std::vector<std::uint32_t>().swap(extra.Order);
    std::vector<EntryIdentity> apart;
    for (EntryIdentity identity : extra.Apart)
      if (renumbered[identity.Entry] != NoEntry) {
        identity.Entry = renumbered[identity.Entry];
        apart.push_back(identity);
      }
    extra.Apart = std::move(apart);
    if (extra.RootPath.empty() && extra.Apart.empty() && extra.ReadError == 0) table->Extra.reset();
  }
  for (auto& child : table->Children) {
    child.first = renumbered[child.first];
    child.second->EntryInParent = child.first;
  }
  // New numbers can reverse the children's order, and the store finds a child by binary search on
  // them.
  std::sort(table->Children.begin(), table->Children.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  table->Children.shrink_to_fit();

  // An old block of the table's own is freed here, so nothing may be read from it afterwards.
  MakeBlock(table, entries.size(), names.size(), &arena, false);
  table->Entries.Append(entries.data(), entries.size());
  std::copy(index.begin(), index.end(), IndexOf(table).data());
  table->IndexSize = static_cast<std::uint32_t>(index.size());
  std::copy(names.begin(), names.end(), NamesOf(table));
  table->NameBytes = static_cast<std::uint32_t>(names.size());
  // Both flags matter: a failed lookup refreshes only a compacted table, and the refresh reads
  // only a stale one.
  table->Compacted = true;
  table->Stale = true;
  return count - kept;
}

}  // namespace kolv
