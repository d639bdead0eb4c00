#pragma once
// Erasing an entry of a table: through a descriptor of its directory, and only
// while it is still the entry that was listed under its name.

#include <cstdint>

#include "platform/linux/files/host_table.h"
#include "platform/linux/files/table_store.h"

namespace kolv {

// DosOk, or the DOS error code (with the host's error number behind it): file
// not found (and nothing erased) when the entry or its directory is no longer
// the one listed, access denied for a directory or a read-only file, and for
// a file that cannot be renamed (`Unmoved`: removing it unchecked would not
// be safe). The entry is checked, renamed to a private name, checked there
// and unlinked, all on one descriptor of its directory; where a rename
// copies the file (overlayfs), checked and unlinked. The entry's name stays
// taken.
struct Erased {
  int Code;
  int Error;  // the host's error number behind Code; 0 when the refusal is our own
  bool Unmoved = false;
};
// With `trash`, the entry is taken into the trash in place of the unlink.
class CopyingRenames;
class TrashTaker;
Erased EraseEntry(TableStore& tables, HostTable* table, std::uint32_t entry, CopyingRenames& copying,
                  TrashTaker* trash = nullptr);

}  // namespace kolv
