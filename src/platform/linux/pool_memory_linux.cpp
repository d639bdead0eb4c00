#include "platform/pool_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kolv {
namespace {

// The physical memory, and under an address-space limit no more than half of
// it: the rest of the process (the host's directory tables among it) needs
// room too.
std::size_t HostMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  std::size_t memory = (pages <= 0 || pageSize <= 0)
                           ? std::size_t{1} << 32
                           : static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur / 2 < memory)
    memory = static_cast<std::size_t>(limit.rlim_cur / 2);
  return memory;
}

}  // namespace

PoolMemory MapPoolMemory(std::size_t capacity) {
  if (capacity == 0) capacity = HostMemory();
  while (capacity > 0) {
    void* area = mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area != MAP_FAILED) return {static_cast<unsigned char*>(area), capacity};
    capacity /= 2;
  }
  return {nullptr, 0};
}

void UnmapPoolMemory(PoolMemory memory) {
  if (memory.base != nullptr) munmap(memory.base, memory.size);
}

}  // namespace kolv
