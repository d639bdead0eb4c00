#pragma once
// How many threads the host's read-ahead may be given: the cap of the pool
// and of the --read-ahead=N the driver reads.

namespace kolv {

constexpr int MostReadAheadThreads = 16;

}  // namespace kolv
