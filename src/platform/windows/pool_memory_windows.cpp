#include <windows.h>

#include "platform/pool_memory.h"

namespace kolv {

// Committed at once: Windows gives a committed page its memory only when it
// is first touched. The host's measure is half of the physical memory.
PoolMemory MapPoolMemory(std::size_t capacity) {
  if (capacity == 0) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    capacity = GlobalMemoryStatusEx(&status) ? static_cast<std::size_t>(status.ullTotalPhys / 2)
                                             : std::size_t{1} << 30;
  }
  while (capacity > 0) {
    void* area = VirtualAlloc(nullptr, capacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (area != nullptr) return {static_cast<unsigned char*>(area), capacity};
    capacity /= 2;
  }
  return {nullptr, 0};
}

void UnmapPoolMemory(PoolMemory memory) {
  if (memory.base != nullptr) VirtualFree(memory.base, 0, MEM_RELEASE);
}

}  // namespace kolv
