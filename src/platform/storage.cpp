#include "platform/storage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>

#include "platform/termination.h"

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
std::size_t top;      // everything from here to poolSize has never been handed out
std::size_t inUse;
// Free spans below top, by offset: offset -> length, headers included.
std::map<std::size_t, std::size_t> freeSpans;

std::size_t RoundUp(std::size_t size) {
  if (size == 0) size = 1;
  return (size + Granule - 1) / Granule * Granule;
}

std::size_t HostMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::size_t{1} << 32;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

// Address space only: pages are taken from the host as blocks first touch them.
void MapPool(std::size_t capacity) {
  if (pool != nullptr) munmap(pool, poolSize);
  pool = nullptr;
  poolSize = 0;
  while (capacity >= Granule) {
    void* area = mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area != MAP_FAILED) {
      pool = static_cast<unsigned char*>(area);
      poolSize = capacity / Granule * Granule;
      return;
    }
    capacity /= 2;
  }
}

BlockHeader* HeaderAt(std::size_t offset) {
  return reinterpret_cast<BlockHeader*>(pool + offset);
}

void* HandOut(std::size_t offset, std::size_t size) {
  BlockHeader* header = HeaderAt(offset);
  header->size = size;
  header->state = InUse;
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
  MapPool(capacity == 0 ? HostMemory() : capacity);
  top = 0;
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
  return HandOut(offset, rounded);
}

void FreeBlock(void*& block, std::size_t size) {
  auto* address = static_cast<unsigned char*>(block);
  if (address == nullptr || address < pool + Granule || address >= pool + poolSize ||
      static_cast<std::size_t>(address - pool) % Granule != 0)
    FatalError("Storage, Fatal error : Invalid dispose");
  std::size_t offset = static_cast<std::size_t>(address - pool) - Granule;
  BlockHeader* header = HeaderAt(offset);
  // A released header stays readable above top too: the pool stays mapped.
  if (header->state == Released) FatalError("Storage, Fatal error : Corrupt heap");
  if (offset >= top || header->state != InUse || header->size != RoundUp(size))
    FatalError("Storage, Fatal error : Invalid dispose");
  header->state = Released;
  inUse -= header->size;
  GiveBack(offset, header->size + Granule);
  block = nullptr;
}

std::size_t StorageInUse() { return inUse; }

}  // namespace kolv
