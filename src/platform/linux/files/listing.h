#pragma once
// Reading a host directory into a table: one listing pass, the names sorted
// by their bytes, each given its short name; a table read again keeps the
// names it gave and adds the new entries.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

#include "platform/linux/files/dos_time.h"
#include "platform/linux/files/host_table.h"
#include "platform/linux/owned_descriptor.h"

namespace kolv {

// A new table of the open directory `descriptor` (its Descriptor now) of
// statx `st`, entry `entry` of `parent` (none for a drive's root): every
// entry listed and named, only those the listing gives no type for stated.
// A listing that could not be read whole keeps what it read, and the host's
// error number behind it (ReadErrorOf); so does a table read again.
TableHandle BuildTable(HostTable* parent, std::uint32_t entry, OwnedDescriptor descriptor,
                       const struct statx& st, DosTimes& times);

// Reads the table's directory again from `descriptor`: known entries keep
// their names, entries that went stay taken, new ones get new names. The
// number of entries added.
std::size_t ReadTableAgain(HostTable* table, int descriptor, DosTimes& times);

}  // namespace kolv
