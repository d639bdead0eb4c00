#include "platform/storage.h"

#include <cstdint>
#include <map>

#include "platform/pool_memory.h"
#include "platform/termination.h"

#if defined(__SANITIZE_ADDRESS__)
#define KOLV_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLV_POOL_POISONING 1
#endif
#endif
#ifdef KOLV_POOL_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace kolv {
namespace {

constexpr std::size_t Granule = 16;
constexpr std::uint32_t InUse = 0x4B4F4C56;  // marks a block handed out
constexpr std::uint32_t Released = 0x66726565;

// Sits in the 16 bytes before every block.
struct BlockHeader {
  std::uint64_t size;  // rounded size of the block
  std::uint32_t state;
  std::uint32_t unused;
};
static_assert(sizeof(BlockHeader) == Granule);

unsigned char* pool;
std::size_t poolSize;
std::size_t top;        // nothing from here to poolSize is handed out
std::size_t highWater;  // the highest top so far: the part of the pool ever poisoned
std::size_t inUse;
// Free spans below top, by offset: offset -> length, headers included.
std::map<std::size_t, std::size_t> freeSpans;

std::size_t RoundUp(std::size_t size) {
  if (size == 0) size = 1;
  return (size + Granule - 1) / Granule * Granule;
}

// Under AddressSanitizer the headers and released blocks are poisoned, so an
// access past a block's end or after its release is caught like one on the
// host's own heap.
void Poison(std::size_t offset, std::size_t length) {
#ifdef KOLV_POOL_POISONING
  ASAN_POISON_MEMORY_REGION(pool + offset, length);
#else
  (void)offset;
  (void)length;
#endif
}

void Unpoison(std::size_t offset, std::size_t length) {
#ifdef KOLV_POOL_POISONING
  ASAN_UNPOISON_MEMORY_REGION(pool + offset, length);
#else
  (void)offset;
  (void)length;
#endif
}

void MapPool(std::size_t capacity) {
  if (pool != nullptr) {
    // The next pool may be mapped at the same addresses.
    Unpoison(0, highWater + Granule <= poolSize ? highWater + Granule : poolSize);
    UnmapPoolMemory({pool, poolSize});
  }
  PoolMemory memory = MapPoolMemory(capacity);
  pool = memory.base;
  poolSize = memory.base == nullptr || memory.size < Granule ? 0 : memory.size / Granule * Granule;
}

// The header of a block, readable for the moment; PoisonHeader closes it again.
BlockHeader* HeaderAt(std::size_t offset) {
  Unpoison(offset, Granule);
  return reinterpret_cast<BlockHeader*>(pool + offset);
}

void PoisonHeader(std::size_t offset) { Poison(offset, Granule); }

void* HandOut(std::size_t offset, std::size_t size) {
  BlockHeader* header = HeaderAt(offset);
  header->size = size;
  header->state = InUse;
  PoisonHeader(offset);
  Unpoison(offset + Granule, size);
  // The granule after the block is the next header or untouched pool.
  if (offset + Granule + size + Granule <= poolSize) Poison(offset + Granule + size, Granule);
  inUse += size;
  return pool + offset + Granule;
}

// Puts a span back, merged with its free neighbours; a span that reaches top
// lowers top instead.
void GiveBack(std::size_t offset, std::size_t length) {
  auto next = freeSpans.lower_bound(offset);
  if (next != freeSpans.begin()) {
    auto before = std::prev(next);
    if (before->first + before->second == offset) {
      offset = before->first;
      length += before->second;
      freeSpans.erase(before);
    }
  }
  if (next != freeSpans.end() && offset + length == next->first) {
    length += next->second;
    freeSpans.erase(next);
  }
  if (offset + length == top) {
    top = offset;
    return;
  }
  freeSpans[offset] = length;
}

}  // namespace

void StartStorage(std::size_t capacity) {
  MapPool(capacity);
  top = 0;
  highWater = 0;
  inUse = 0;
  freeSpans.clear();
}

void* AllocBlock(std::size_t size) {
  std::size_t rounded = RoundUp(size);
  std::size_t need = rounded + Granule;
  for (auto span = freeSpans.begin(); span != freeSpans.end(); ++span) {
    if (span->second < need) continue;
    std::size_t offset = span->first;
    std::size_t rest = span->second - need;
    freeSpans.erase(span);
    if (rest > 0) freeSpans[offset + need] = rest;
    return HandOut(offset, rounded);
  }
  if (need > poolSize - top) FatalError("Storage, Fatal error : Heap overflow");
  std::size_t offset = top;
  top += need;
  if (top > highWater) highWater = top;
  return HandOut(offset, rounded);
}

void FreeBlock(void*& block, std::size_t size) {
  auto* address = static_cast<unsigned char*>(block);
  if (address == nullptr || address < pool + Granule || address >= pool + poolSize ||
      static_cast<std::size_t>(address - pool) % Granule != 0)
    FatalError("Storage, Fatal error : Invalid dispose");
  std::size_t offset = static_cast<std::size_t>(address - pool) - Granule;
  BlockHeader* header = HeaderAt(offset);
  BlockHeader seen = *header;
  PoisonHeader(offset);
  // A released header stays readable above top too: the pool stays mapped.
  if (seen.state == Released) FatalError("Storage, Fatal error : Corrupt heap");
  if (offset >= top || seen.state != InUse || seen.size != RoundUp(size))
    FatalError("Storage, Fatal error : Invalid dispose");
  HeaderAt(offset)->state = Released;
  PoisonHeader(offset);
  Poison(offset + Granule, seen.size);
  inUse -= seen.size;
  GiveBack(offset, seen.size + Granule);
  block = nullptr;
}

std::size_t StorageInUse() { return inUse; }

}  // namespace kolv
