#pragma once
// Erasing an entry of a table: through a descriptor of its directory, and only
// while it is still the entry that was listed under its name.

#include <cstdint>

#include "platform/linux/files/host_table.h"
#include "platform/linux/files/table_store.h"

namespace kolv {

// DosOk, or the DOS error code (with the host's error number behind it): file
// not found (and nothing erased) when the entry or its directory is no longer
// the one listed, access denied for a directory or a read-only file. The
// check is made back to back with the unlink, on the same descriptor. The
// entry's name stays taken.
struct Erased {
  int Code;
  int Error;  // the host's error number behind Code; 0 when the refusal is our own
};
// With `trash`, the entry is taken into the trash in place of the unlink.
class TrashTaker;
Erased EraseEntry(TableStore& tables, HostTable* table, std::uint32_t entry, TrashTaker* trash = nullptr);

}  // namespace kolv
