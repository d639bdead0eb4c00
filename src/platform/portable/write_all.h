#pragma once
// Bytes written whole through a host's write that may take only some of them
// at a time: the one loop behind standard output, the closing lines and the
// terminal's frames on every host. The host's write and its wait for an
// output that takes no more for now come as callables; the loop itself makes
// no call, allocates nothing and takes no lock, so a signal handler may use
// it wherever its callables are safe there.

#include <cstddef>

namespace kolv {

// What one write of some bytes gave.
struct WritePart {
  enum Outcome : unsigned char {
    Taken,        // Count bytes went, 0 or more; the rest is tried again
    Interrupted,  // nothing went and nothing is wrong: tried again at once
    WouldBlock,   // nothing went: the output takes no more for now
    Failed,       // the output takes nothing more
  };
  Outcome Result;
  std::size_t Count;
};

enum class WriteEnd {
  Whole,    // every byte went
  Failed,   // a write failed; what went is counted
  Stopped,  // the output would block and the wait gave up
};

// Writes `bytes` from `sent` up to `length`, counting in `sent` what went.
// `write(const char* bytes, std::size_t length)` gives a WritePart; where the
// output would block, `wait()` is called: true to try again, false to stop.
template <typename Write, typename Wait>
WriteEnd WriteAll(const char* bytes, std::size_t length, std::size_t& sent, Write&& write,
                  Wait&& wait) {
  while (sent < length) {
    const WritePart part = write(bytes + sent, length - sent);
    switch (part.Result) {
      case WritePart::Taken:
        sent += part.Count;
        break;
      case WritePart::Interrupted:
        break;
      case WritePart::WouldBlock:
        if (!wait()) return WriteEnd::Stopped;
        break;
      case WritePart::Failed:
        return WriteEnd::Failed;
    }
  }
  return WriteEnd::Whole;
}

// The same from the first byte, never waiting: an output that would block
// stops the write there.
template <typename Write>
WriteEnd WriteAll(const char* bytes, std::size_t length, Write&& write) {
  std::size_t sent = 0;
  return WriteAll(bytes, length, sent, write, [] { return false; });
}

}  // namespace kolv
