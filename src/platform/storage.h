#pragma once
// The heap: a pool of our own. Sizes are rounded up to 16 bytes, the lowest
// free block that is large enough is used, and the capacity is fixed when the
// pool starts. What the pool knows of its blocks it keeps apart from them, so
// a block takes its rounded size and no more. Failures are fatal reports,
// never returned.

#include <cstddef>
#include <cstdint>

namespace kolv {

// Starts (or restarts, for the next in-process run) the pool with room for
// `capacity` bytes of blocks and the pool's marks of them (two bits for each
// 16 bytes). 0 takes as much as the host gives, to 64 GiB of blocks.
void StartStorage(std::size_t capacity);

// A block of at least `size` bytes, 16-byte aligned, contents undefined.
// "Storage, Fatal error : Heap overflow" when no free block is large enough.
void* AllocBlock(std::size_t size);

// Takes the block back and sets the reference to nil. `size` is the size it
// was allocated with. "Storage, Fatal error : Invalid dispose" for a reference
// the heap never handed out, "Storage, Fatal error : Corrupt heap" for a block
// released twice.
void FreeBlock(void*& block, std::size_t size);

// Bytes handed out at present (rounded sizes).
std::size_t StorageInUse();

// A block as 32 bits, half a pointer, for records that link many small
// blocks; NoBlock stands for nil.
using BlockRef = std::uint32_t;
constexpr BlockRef NoBlock = 0;
BlockRef RefOf(const void* block);
void* BlockAt(BlockRef ref);

// One record of plain data from the heap, and its release.
template <typename T>
T* AllocRecord() {
  return static_cast<T*>(AllocBlock(sizeof(T)));
}

template <typename T>
void FreeRecord(T*& record) {
  void* block = record;
  FreeBlock(block, sizeof(T));
  record = nullptr;
}

}  // namespace kolv
