#include "platform/linux/files/short_name_index.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/portable/short_names.h"

namespace kolv {
namespace {

std::uint32_t HashEleven(const char* eleven) {
  std::uint32_t hash = 2166136261u;
  for (int i = 0; i < 11; ++i) hash = (hash ^ static_cast<unsigned char>(eleven[i])) * 16777619u;
  return hash;
}

// While names are given, the names taken are found through an open-addressed
// set of entry numbers (NoEntry is free), at most three quarters full; the
// table itself keeps only its sorted index.
struct TakenNames {
  TakenNames(const HostTable* table, std::size_t names) : Table(table) {
    std::size_t size = 8;
    while (size * 3 < names * 4) size *= 2;
    Slots.assign(size, NoEntry);
    for (std::uint32_t entry : IndexOf(table)) Place(entry);
  }
  void Place(std::uint32_t entry) {
    std::size_t mask = Slots.size() - 1;
    std::size_t slot = HashEleven(Table->Entries[entry].Eleven) & mask;
    while (Slots[slot] != NoEntry) slot = (slot + 1) & mask;
    Slots[slot] = entry;
  }
  bool Has(const char* eleven) const {
    std::size_t mask = Slots.size() - 1;
    for (std::size_t slot = HashEleven(eleven) & mask;; slot = (slot + 1) & mask) {
      std::uint32_t entry = Slots[slot];
      if (entry == NoEntry) return false;
      if (std::memcmp(Table->Entries[entry].Eleven, eleven, 11) == 0) return true;
    }
  }
  const HostTable* Table;
  std::vector<std::uint32_t> Slots;
};

// The text of a short name in 11-byte form: name, and '.' and extension when
// there is one.
void ElevenToText(const char* eleven, char (&text)[NameSize]) {
  std::size_t base = 8;
  while (base > 0 && eleven[base - 1] == ' ') --base;
  std::size_t ext = 3;
  while (ext > 0 && eleven[8 + ext - 1] == ' ') --ext;
  text[0] = '\0';
  AppendText(text, sizeof text, eleven, base);
  if (ext > 0) {
    AppendChar(text, '.');
    AppendText(text, sizeof text, eleven + 8, ext);
  }
}

// The short names of a table as the name giving sees them.
struct TableNames final : GivenNames {
  TableNames(HostTable* table, std::size_t names) : Table(table), Taken(table, names) {}
  // The names asked about are tails, each the text of its own 11-byte form.
  bool Has(std::string_view name) const override {
    ElevenBytes eleven;
    ToElevenBytes(name.data(), name.size(), eleven);
    return Taken.Has(eleven);
  }
  bool Give(std::string_view name, std::uint32_t entry) override {
    HostEntry& named = Table->Entries[entry];
    ToElevenBytes(name.data(), name.size(), named.Eleven);
    if (Taken.Has(named.Eleven)) return false;
    named.Named = true;
    Taken.Place(entry);
    IndexOf(Table).data()[Table->IndexSize++] = entry;
    return true;
  }
  HostTable* Table;
  TakenNames Taken;
};

// Puts the index back in order when it goes out of scope.
struct IndexSorter {
  ~IndexSorter() {
    const HostTable* sorted = Table;
    std::span<std::uint32_t> index = IndexOf(Table);
    std::sort(index.begin(), index.end(), [sorted](std::uint32_t a, std::uint32_t b) {
      return std::memcmp(sorted->Entries[a].Eleven, sorted->Entries[b].Eleven, 11) < 0;
    });
  }
  HostTable* Table;
};

}  // namespace

void NameNewEntries(HostTable* table, std::uint32_t first, std::uint32_t count,
                    const std::uint32_t* nameLengths) {
  std::vector<std::string_view> hostNames;
  hostNames.reserve(count);
  for (std::uint32_t k = 0; k < count; ++k)
    hostNames.emplace_back(HostNameOf(table, table->Entries[first + k]), nameLengths[k]);
  std::vector<ShortName> shortNames(count);
  TableNames given(table, table->IndexSize + count);
  // Sorted again also when memory runs short half way: what was named stays found.
  IndexSorter sorter{table};
  AssignShortNames(hostNames.data(), hostNames.size(), first, given, shortNames.data());
}

void ShortNameOf(const HostEntry& entry, char (&text)[NameSize]) {
  text[0] = '\0';
  if (entry.Named) ElevenToText(entry.Eleven, text);
}

std::uint32_t FindEleven(const HostTable* table, const char* eleven) {
  std::span<std::uint32_t> index = IndexOf(table);
  auto at = std::lower_bound(index.begin(), index.end(), eleven,
                             [table](std::uint32_t entry, const char* name) {
                               return std::memcmp(table->Entries[entry].Eleven, name, 11) < 0;
                             });
  if (at == index.end() || std::memcmp(table->Entries[*at].Eleven, eleven, 11) != 0)
    return NoEntry;
  return *at;
}

std::uint32_t FindShortName(const HostTable* table, std::string_view name) {
  // Every name given is in the form its 11 bytes are written back to, so a
  // name in any other form names nothing.
  if (name.size() > 12) return NoEntry;
  ElevenBytes eleven;
  ToElevenBytes(name.data(), name.size(), eleven);
  char text[NameSize];
  ElevenToText(eleven, text);
  if (name != std::string_view(text, TextLength(text))) return NoEntry;
  return FindEleven(table, eleven);
}

}  // namespace kolv
