/*
 * Answers questions about a table from memory alone, without a system call: the filters use names
 * and recorded types, the path follows the parent links, and the name search relies on the table's
 * byte order.
 */
#include "platform/linux/files/host_table.h"

#include <dirent.h>

#include "platform/dos.h"

namespace kolv {

bool IsDirectoryEntry(const HostEntry& entry) {
  return (entry.Stated ? entry.Type : entry.ListedType) == DT_DIR;
}

// Once stated, an entry passes whatever its type; only the dot test still applies to it.
bool MayBeSelected(const HostTable* table, const HostEntry& entry, std::uint8_t mask) {
  if (HostNameOf(table, entry)[0] == '.' && (mask & AttrHidden) == 0) return false;
  return entry.Stated || entry.ListedType != DT_DIR || (mask & AttrDirectory) != 0;
}

bool MayBePlainSubdirectory(const HostTable* table, const HostEntry& entry) {
  return HostNameOf(table, entry)[0] != '.' && IsDirectoryEntry(entry);
}

// A root of "/" gives "/usr", not "//usr", as a slash is added only where none ends the path.
std::string DirectoryPathOf(const HostTable* table) {
  if (table->Parent == nullptr) return table->Extra != nullptr ? table->Extra->RootPath : std::string();
  std::string path = DirectoryPathOf(table->Parent);
  if (path.empty() || path.back() != '/') path += '/';
  return path + HostNameOf(table->Parent, table->Parent->Entries[table->EntryInParent]);
}

std::uint32_t FindHostName(const HostTable* table, std::string_view name) {
  // Positions in the order, searched for the first name not before `name`.
  std::uint32_t low = 0;
  auto high = static_cast<std::uint32_t>(table->Entries.size());
  while (low < high) {
    std::uint32_t middle = low + (high - low) / 2;
    if (std::string_view(HostNameOf(table, table->Entries[EntryAt(table, middle)])) < name)
      low = middle + 1;
    else
      high = middle;
  }
  // A name can repeat: gone entries keep their place, and a later one of that name sorts after
  // them by its higher number.
  for (; low < table->Entries.size(); ++low) {
    std::uint32_t entry = EntryAt(table, low);
    if (HostNameOf(table, table->Entries[entry]) != name) break;
    if (!table->Entries[entry].Gone) return entry;
  }
  return NoEntry;
}

}  // namespace kolv
