#include "platform/linux/files/listing.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/linux/files/identity.h"
#include "platform/linux/files/short_name_index.h"
#include "platform/linux/files/table_block.h"

namespace kolv {
namespace {

// One name of a listing; the lstat is taken only where the listing gives no type.
struct ListedName {
  std::uint32_t At;  // in the listing's Names
  std::uint32_t Length;
  ino_t Ino;
  unsigned char Type;
  int StatIndex;  // into the listing's stats, or -1
};

struct Listing {
  std::vector<char> Names;  // each NUL-terminated
  std::vector<ListedName> Entries;
  std::vector<struct statx> Stats;
};

std::string_view NameOf(const Listing& listing, const ListedName& name) {
  return std::string_view(listing.Names.data() + name.At, name.Length);
}

// One pass over the directory's names: "." and "..", device nodes, FIFOs and
// sockets left out. The host's error number that kept a name out (a read
// of the names that failed, which ends the pass with what it read, or an
// entry that could not be looked at), 0 when every name is in.
int ReadListing(int descriptor, Listing& listing) {
  alignas(struct dirent64) char buffer[1 << 15];
  int error = 0;
  for (;;) {
    ssize_t length = getdents64(descriptor, buffer, sizeof buffer);
    if (length < 0 && errno != ENOENT) error = errno;
    if (length <= 0) return error;
    for (ssize_t at = 0; at < length;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += d->d_reclen;
      std::string_view name(d->d_name);
      if (name == "." || name == "..") continue;
      unsigned char type = d->d_type;
      int statIndex = -1;
      if (type == DT_UNKNOWN) {
        struct statx st;
        if (!StatxAt(descriptor, d->d_name, st)) {
          if (errno != ENOENT) error = errno;
          continue;
        }
        type = IFTODT(st.stx_mode);
        statIndex = static_cast<int>(listing.Stats.size());
        listing.Stats.push_back(st);
      }
      if (IsSpecialType(type)) continue;
      auto start = static_cast<std::uint32_t>(listing.Names.size());
      listing.Names.insert(listing.Names.end(), name.data(), name.data() + name.size() + 1);
      listing.Entries.push_back(
          ListedName{start, static_cast<std::uint32_t>(name.size()), d->d_ino, type, statIndex});
    }
  }
}

bool HostNameBefore(const HostTable* table, std::uint32_t a, std::uint32_t b) {
  int order = std::strcmp(HostNameOf(table, table->Entries[a]), HostNameOf(table, table->Entries[b]));
  return order != 0 ? order < 0 : a < b;
}

// New entries for the listing's names `picks` (sorted), with their short
// names, and the order again; the table's block made again with room for
// exactly them.
void AddEntries(HostTable* table, const Listing& listing, const std::vector<std::uint32_t>& picks,
                DosTimes& times) {
  if (picks.empty()) return;
  auto first = static_cast<std::uint32_t>(table->Entries.size());
  std::size_t nameBytes = table->NameBytes;
  for (std::uint32_t pick : picks) nameBytes += listing.Entries[pick].Length + 1;
  MakeBlock(table, first + picks.size(), nameBytes);
  // A new table's entries come in the order of their names; later ones are
  // merged into an order of their own.
  bool ordered = first == 0;
  std::vector<std::uint32_t>* order = ordered ? nullptr : &ExtraOf(table).Order;
  if (!ordered && order->empty()) {
    order->resize(first);
    for (std::uint32_t i = 0; i < first; ++i) (*order)[i] = i;
  }
  if (!ordered) order->reserve(first + picks.size());
  std::vector<std::uint32_t> lengths;
  lengths.reserve(picks.size());
  for (std::uint32_t pick : picks) {
    const ListedName& listed = listing.Entries[pick];
    HostEntry entry{};
    entry.NameAt = table->NameBytes;
    std::memcpy(NamesOf(table) + table->NameBytes, listing.Names.data() + listed.At, listed.Length + 1);
    table->NameBytes += listed.Length + 1;
    entry.Ino = listed.Ino;
    entry.ListedType = listed.Type;
    table->Entries.push_back(entry);
    auto index = static_cast<std::uint32_t>(table->Entries.size() - 1);
    if (listed.StatIndex >= 0) TakeStat(table, index, listing.Stats[listed.StatIndex], times);
    if (!ordered) order->push_back(index);
    lengths.push_back(listed.Length);
  }
  NameNewEntries(table, first, static_cast<std::uint32_t>(picks.size()), lengths.data());
  if (ordered) return;
  // The new entries are in order among themselves and come after the old.
  auto added = order->end() - static_cast<std::ptrdiff_t>(picks.size());
  std::inplace_merge(order->begin(), added, order->end(),
                     [table](std::uint32_t a, std::uint32_t b) { return HostNameBefore(table, a, b); });
}

// Kept with the table until it is read again: what its listing missed.
void NoteReadError(HostTable* table, int error) {
  if (error != 0)
    ExtraOf(table).ReadError = error;
  else if (table->Extra != nullptr)
    table->Extra->ReadError = 0;
}

}  // namespace

TableHandle BuildTable(HostTable* parent, std::uint32_t entry, OwnedDescriptor descriptor,
                       const struct statx& st, DosTimes& times) {
  TableHandle made = NewTable();
  HostTable* table = made.get();
  table->Parent = parent;
  table->EntryInParent = entry;
  TakeDirectory(table, st);
  times.Stamp(timespec{st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec}, table->Time, table->Date);
  table->Descriptor = std::move(descriptor);

  Listing listing;
  NoteReadError(table, ReadListing(table->Descriptor.Get(), listing));
  std::sort(listing.Entries.begin(), listing.Entries.end(),
            [&listing](const ListedName& a, const ListedName& b) {
              return NameOf(listing, a) < NameOf(listing, b);
            });
  std::vector<std::uint32_t> all(listing.Entries.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  AddEntries(table, listing, all, times);
  return made;
}

std::size_t ReadTableAgain(HostTable* table, int descriptor, DosTimes& times) {
  Listing listing;
  NoteReadError(table, ReadListing(descriptor, listing));
  std::unordered_map<std::string_view, std::uint32_t> listed;
  for (std::uint32_t i = 0; i < listing.Entries.size(); ++i)
    listed.emplace(NameOf(listing, listing.Entries[i]), i);
  std::vector<bool> known(listing.Entries.size(), false);
  for (HostEntry& entry : table->Entries) {
    if (entry.Gone) continue;
    auto found = listed.find(HostNameOf(table, entry));
    if (found == listed.end() || listing.Entries[found->second].Ino != entry.Ino) {
      entry.Gone = true;
    } else {
      known[found->second] = true;
    }
  }
  std::vector<std::uint32_t> added;
  for (std::uint32_t i = 0; i < listing.Entries.size(); ++i)
    if (!known[i]) added.push_back(i);
  std::sort(added.begin(), added.end(), [&listing](std::uint32_t a, std::uint32_t b) {
    return NameOf(listing, listing.Entries[a]) < NameOf(listing, listing.Entries[b]);
  });
  AddEntries(table, listing, added, times);
  return added.size();
}

}  // namespace kolv
