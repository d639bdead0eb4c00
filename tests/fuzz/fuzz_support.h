#pragma once
// What the fuzz targets share: reading structured values off the input, and
// running code inside the platform with the unwinding termination of tests,
// so that a fatal report is an outcome to look at, not the end of the fuzzer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/backends.h"

namespace kolv {

// The fuzzer's input, read front to back; past its end every read gives 0.
struct FuzzInput {
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t At;
};

bool InputLeft(const FuzzInput& input);
std::uint8_t TakeByte(FuzzInput& input);
std::uint16_t TakeWord(FuzzInput& input);
// Up to `most` bytes, fewer at the input's end.
std::string TakeBytes(FuzzInput& input, std::size_t most);
// Everything not read yet.
std::string TakeRest(FuzzInput& input);

struct FuzzRun {
  const char* CommandTail;
  FileServices* Files;  // nullptr: no drives at all
  std::size_t Heap;
};

// Starts the platform for `run` (no display, no keys) and calls `body`; gives
// the exit code the run ended with, or -1 when `body` returned.
int RunInPlatform(const FuzzRun& run, const std::function<void()>& body);

// Standard output of the last RunInPlatform: the fatal report, if any.
const std::string& FuzzOutput();

// An outcome the code must never have: reported and the fuzzer stops with
// the input that shows it.
[[noreturn]] void FuzzFailure(const char* what);

// FuzzFailure unless `holds`.
void FuzzCheck(bool holds, const char* what);

}  // namespace kolv
