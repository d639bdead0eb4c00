#include "platform/linux/files/table_block.h"

#include <new>

namespace kolv {
namespace {

// Large enough that the heap hands it over as a mapping of its own.
constexpr std::size_t ChunkBytes = 256 * 1024;

// Through operator new, so that running out is what the program's new
// handler makes of it, as for every other allocation.
void* Allocate(std::size_t bytes) { return ::operator new(bytes); }

}  // namespace

BlockArena::~BlockArena() {
  for (void* chunk : chunks_) ::operator delete(chunk);
}

void* BlockArena::Take(std::size_t bytes) {
  bytes = (bytes + 3) & ~std::size_t{3};
  if (bytes > ChunkBytes / 4) {
    // A large one has a chunk of its own; the chunk being filled goes on.
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(Allocate(bytes));
    return chunks_.back();
  }
  if (bytes > left_) {
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(Allocate(ChunkBytes));
    at_ = static_cast<char*>(chunks_.back());
    left_ = ChunkBytes;
  }
  void* block = at_;
  at_ += bytes;
  left_ -= bytes;
  return block;
}

TableHandle NewTable() { return TableHandle(new HostTable()); }

void TableDeleter::operator()(HostTable* table) const {
  if (table->BlockOwned) ::operator delete(table->Entries.data());
  delete table;
}

void MakeBlock(HostTable* table, std::size_t entries, std::size_t nameBytes, BlockArena* arena,
               bool moveOver) {
  std::size_t bytes = entries * (sizeof(HostEntry) + sizeof(std::uint32_t)) + nameBytes;
  auto* block = static_cast<HostEntry*>(arena != nullptr ? arena->Take(bytes) : Allocate(bytes));
  BlockRun<HostEntry> oldEntries = table->Entries;
  std::span<std::uint32_t> oldIndex = IndexOf(table);
  const char* oldNames = NamesOf(table);
  const std::uint32_t oldNameBytes = table->NameBytes;
  const bool oldOwned = table->BlockOwned;
  table->Entries.Place(block, 0, entries);
  table->IndexSize = 0;
  table->NameBytes = 0;
  table->BlockOwned = arena == nullptr;
  if (moveOver) {
    table->Entries.Append(oldEntries.data(), oldEntries.size());
    std::copy(oldIndex.begin(), oldIndex.end(), IndexOf(table).data());
    table->IndexSize = static_cast<std::uint32_t>(oldIndex.size());
    std::copy(oldNames, oldNames + oldNameBytes, NamesOf(table));
    table->NameBytes = oldNameBytes;
  }
  if (oldOwned) ::operator delete(oldEntries.data());
}

}  // namespace kolv
