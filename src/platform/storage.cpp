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

// What stands at each granule of the block area, two bits a granule, kept in
// front of the blocks rather than in a header before each: a block costs its
// rounded size alone, so the list's many small nodes cost no more than they
// hold. A released block keeps its mark until another block takes its
// granule, so its second release is told from a foreign reference.
enum Mark : unsigned { Unused = 0, BlockStart = 1, Inside = 2, ReleasedStart = 3 };
constexpr std::size_t MarksPerByte = 4;

// A BlockRef is a granule's number from 1: the block area holds no more
// granules than 32 bits number.
constexpr std::size_t MostGranules = 0xFFFFFFFFu;

unsigned char* pool;  // the mapping: the marks, then the blocks
std::size_t poolSize;
unsigned char* blocks;
std::size_t room;       // bytes of the block area
std::size_t top;        // nothing from here to room is handed out
std::size_t highWater;  // the highest top so far: the part of the area ever poisoned
std::size_t inUse;
// Free spans below top, by offset in the block area: offset -> length.
std::map<std::size_t, std::size_t> freeSpans;

std::size_t RoundUp(std::size_t size) {
  if (size == 0) size = 1;
  return (size + Granule - 1) / Granule * Granule;
}

unsigned MarkAt(std::size_t granule) {
  return (pool[granule / MarksPerByte] >> (granule % MarksPerByte * 2)) & 3u;
}

void SetMarks(std::size_t granule, std::size_t count, Mark mark) {
  for (std::size_t at = granule; at < granule + count; ++at) {
    unsigned char& byte = pool[at / MarksPerByte];
    const unsigned shift = at % MarksPerByte * 2;
    byte = static_cast<unsigned char>((byte & ~(3u << shift)) | (mark << shift));
  }
}

// Under AddressSanitizer released blocks and the untouched granule above the
// top block are poisoned, so an access past the top block's end or after a
// block's release is caught like one on the host's own heap.
void Poison(std::size_t offset, std::size_t length) {
#ifdef KOLV_POOL_POISONING
  ASAN_POISON_MEMORY_REGION(blocks + offset, length);
#else
  (void)offset;
  (void)length;
#endif
}

void Unpoison(std::size_t offset, std::size_t length) {
#ifdef KOLV_POOL_POISONING
  ASAN_UNPOISON_MEMORY_REGION(blocks + offset, length);
#else
  (void)offset;
  (void)length;
#endif
}

void MapPool(std::size_t capacity) {
  if (pool != nullptr) {
    // The next pool may be mapped at the same addresses.
    Unpoison(0, highWater + Granule <= room ? highWater + Granule : room);
    UnmapPoolMemory({pool, poolSize});
  }
  PoolMemory memory = MapPoolMemory(capacity);
  pool = memory.base;
  poolSize = memory.base == nullptr ? 0 : memory.size;
  // The marks of every granule of the mapping, rounded to a granule, then
  // the blocks in what is left.
  const std::size_t granules = poolSize / Granule;
  const std::size_t markGranules = (granules + MarksPerByte * Granule - 1) / (MarksPerByte * Granule);
  const std::size_t blockGranules = granules > markGranules ? granules - markGranules : 0;
  room = (blockGranules < MostGranules ? blockGranules : MostGranules) * Granule;
  blocks = pool == nullptr ? nullptr : pool + markGranules * Granule;
}

void* HandOut(std::size_t offset, std::size_t size) {
  SetMarks(offset / Granule, 1, BlockStart);
  SetMarks(offset / Granule + 1, size / Granule - 1, Inside);
  Unpoison(offset, size);
  if (offset + size == top && top + Granule <= room) Poison(top, Granule);
  inUse += size;
  return blocks + offset;
}

// The marks after a block's start say it is `granules` long, no more, no less.
bool BlockLength(std::size_t granule, std::size_t granules) {
  for (std::size_t at = granule + 1; at < granule + granules; ++at)
    if (MarkAt(at) != Inside) return false;
  return (granule + granules) * Granule == room || MarkAt(granule + granules) != Inside;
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
  for (auto span = freeSpans.begin(); span != freeSpans.end(); ++span) {
    if (span->second < rounded) continue;
    std::size_t offset = span->first;
    std::size_t rest = span->second - rounded;
    freeSpans.erase(span);
    if (rest > 0) freeSpans[offset + rounded] = rest;
    return HandOut(offset, rounded);
  }
  if (rounded > room - top) FatalError("Storage, Fatal error : Heap overflow");
  std::size_t offset = top;
  top += rounded;
  if (top > highWater) highWater = top;
  return HandOut(offset, rounded);
}

void FreeBlock(void*& block, std::size_t size) {
  auto* address = static_cast<unsigned char*>(block);
  if (address == nullptr || address < blocks || address >= blocks + room ||
      static_cast<std::size_t>(address - blocks) % Granule != 0)
    FatalError("Storage, Fatal error : Invalid dispose");
  const std::size_t offset = static_cast<std::size_t>(address - blocks);
  const std::size_t rounded = RoundUp(size);
  const unsigned mark = MarkAt(offset / Granule);
  // A released mark stays above top too: the pool stays mapped.
  if (mark == ReleasedStart) FatalError("Storage, Fatal error : Corrupt heap");
  if (offset >= top || mark != BlockStart || rounded > top - offset ||
      !BlockLength(offset / Granule, rounded / Granule))
    FatalError("Storage, Fatal error : Invalid dispose");
  SetMarks(offset / Granule, 1, ReleasedStart);
  SetMarks(offset / Granule + 1, rounded / Granule - 1, Unused);
  Poison(offset, rounded);
  inUse -= rounded;
  GiveBack(offset, rounded);
  block = nullptr;
}

std::size_t StorageInUse() { return inUse; }

BlockRef RefOf(const void* block) {
  if (block == nullptr) return NoBlock;
  return static_cast<BlockRef>(
      static_cast<std::size_t>(static_cast<const unsigned char*>(block) - blocks) / Granule + 1);
}

void* BlockAt(BlockRef ref) {
  return ref == NoBlock ? nullptr : blocks + (static_cast<std::size_t>(ref) - 1) * Granule;
}

}  // namespace kolv
