#pragma once
// Where tables live. A table's record comes from the heap; the block its
// entries, short name index and host names are in, one allocation for the
// three, is its own, given back whole when it goes, or for a compacted table
// one from the store's arena, which packs the tables kept for the run densely
// and away from the heap the walk's tables come and go in. A table built on a
// read-ahead thread has a block of its own: it may be given back on any
// thread. Arena blocks are given back only with the arena, on the thread that
// uses it.

#include <cstddef>
#include <vector>

#include "platform/linux/files/host_table.h"

namespace kolv {

// Blocks held until the arena goes. Used by one thread.
class BlockArena {
 public:
  BlockArena() = default;
  ~BlockArena();
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;

  // `bytes`, 4-aligned; operator new's when there is no memory.
  void* Take(std::size_t bytes);

 private:
  std::vector<void*> chunks_;
  char* at_ = nullptr;
  std::size_t left_ = 0;
};

// A new table, empty, with no block yet.
TableHandle NewTable();

// Gives the table a new block with room for `entries` entries (and index
// numbers) and `nameBytes` name bytes, from the arena when one is given; the
// records it has are moved over when `moveOver`, else it starts empty. The
// old block goes when the table's own. When there is no memory, operator
// new's outcome, the table as it was.
void MakeBlock(HostTable* table, std::size_t entries, std::size_t nameBytes, BlockArena* arena = nullptr,
               bool moveOver = true);

}  // namespace kolv
