#include "platform/host/files/short_name_index.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/host/short_names.h"

namespace kolv {
namespace {

std::uint32_t HashEleven(const char* eleven) {
  std::uint32_t hash = 2166136261u;
  for (int i = 0; i < 11; ++i) hash = (hash ^ static_cast<unsigned char>(eleven[i])) * 16777619u;
  return hash;
}

void PlaceInIndex(std::vector<std::uint32_t>& index, const HostTable* table, std::uint32_t entry) {
  std::size_t mask = index.size() - 1;
  std::size_t slot = HashEleven(table->Entries[entry].Eleven) & mask;
  while (index[slot] != NoEntry) slot = (slot + 1) & mask;
  index[slot] = entry;
}

void ReserveIndex(HostTable* table, std::size_t names) {
  // At most three quarters full.
  std::size_t size = 8;
  while (size * 3 < names * 4) size *= 2;
  if (size <= table->Index.size()) return;
  std::vector<std::uint32_t> index(size, NoEntry);
  for (std::uint32_t entry : table->Index)
    if (entry != NoEntry) PlaceInIndex(index, table, entry);
  table->Index = std::move(index);
}

std::uint32_t FindEleven(const HostTable* table, const char* eleven) {
  if (table->Index.empty()) return NoEntry;
  std::size_t mask = table->Index.size() - 1;
  for (std::size_t slot = HashEleven(eleven) & mask;; slot = (slot + 1) & mask) {
    std::uint32_t entry = table->Index[slot];
    if (entry == NoEntry || std::memcmp(table->Entries[entry].Eleven, eleven, 11) == 0)
      return entry;
  }
}

// The text of a short name in 11-byte form: name, and '.' and extension when
// there is one.
void ElevenToText(const char* eleven, char (&text)[13]) {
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
  explicit TableNames(HostTable* table) : Table(table) {}
  // The names asked about are tails, each the text of its own 11-byte form.
  bool Has(std::string_view name) const override {
    ElevenBytes eleven;
    ToElevenBytes(name.data(), name.size(), eleven);
    return FindEleven(Table, eleven) != NoEntry;
  }
  bool Give(std::string_view name, std::uint32_t entry) override {
    HostEntry& named = Table->Entries[entry];
    ToElevenBytes(name.data(), name.size(), named.Eleven);
    if (FindEleven(Table, named.Eleven) != NoEntry) return false;
    named.Named = true;
    ReserveIndex(Table, ++Table->IndexUsed);
    PlaceInIndex(Table->Index, Table, entry);
    return true;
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
  ReserveIndex(table, table->IndexUsed + count);
  TableNames given(table);
  AssignShortNames(hostNames.data(), hostNames.size(), first, given, shortNames.data());
}

void ShortNameOf(const HostEntry& entry, char (&text)[13]) {
  text[0] = '\0';
  if (entry.Named) ElevenToText(entry.Eleven, text);
}

std::uint32_t FindShortName(const HostTable* table, std::string_view name) {
  // Every name given is in the form its 11 bytes are written back to, so a
  // name in any other form names nothing.
  if (name.size() > 12) return NoEntry;
  ElevenBytes eleven;
  ToElevenBytes(name.data(), name.size(), eleven);
  char text[13];
  ElevenToText(eleven, text);
  if (name != std::string_view(text, TextLength(text))) return NoEntry;
  return FindEleven(table, eleven);
}

}  // namespace kolv
