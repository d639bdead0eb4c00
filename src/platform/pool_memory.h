#pragma once
// The heap pool's address space, as the host gives it: pages are taken from
// the host as blocks first touch them.

#include <cstddef>

namespace kolv {

struct PoolMemory {
  unsigned char* base;  // nullptr when the host gave nothing
  std::size_t size;
};

// As much of `capacity` bytes as the host gives, halving on refusal; 0 asks
// for the host's own measure of what a pool may take.
PoolMemory MapPoolMemory(std::size_t capacity);

void UnmapPoolMemory(PoolMemory memory);

}  // namespace kolv
