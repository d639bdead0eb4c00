/*
 * Reads a fuzz input through one cursor that only moves forward, and runs a body on a platform
 * started anew for each run. The run and the output getter share one captured text, cleared at the
 * start of a run, so the text must be read before the next run. The keys are reset too.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/termination.h"
#include "platform/virtual/virtual_screen.h"
#include "support/file_service_doubles.h"

namespace kolv {
namespace {

CapturedOutput output;
NoDrives noDrives;
ScriptedKeys noKeys;

}  // namespace

bool InputLeft(const FuzzInput& input) { return input.At < input.Size; }

std::uint8_t TakeByte(FuzzInput& input) {
  return InputLeft(input) ? input.Data[input.At++] : 0;
}

std::uint16_t TakeWord(FuzzInput& input) {
  // The low byte is read in a statement of its own to fix the order: bytes 34h 12h give 1234h, a
  // lone 34h gives 0034h.
  std::uint16_t low = TakeByte(input);
  return static_cast<std::uint16_t>(low | TakeByte(input) << 8);
}

std::string TakeBytes(FuzzInput& input, std::size_t most) {
  // The subtraction cannot wrap, because no read here moves At past Size.
  std::size_t count = input.Size - input.At < most ? input.Size - input.At : most;
  std::string bytes(reinterpret_cast<const char*>(input.Data + input.At), count);
  input.At += count;
  return bytes;
}

std::string TakeRest(FuzzInput& input) { return TakeBytes(input, input.Size - input.At); }

int RunInPlatform(const FuzzRun& run, const std::function<void()>& body) {
  output.text.clear();
  return RunUnwinding([&] {
    noKeys = ScriptedKeys();
    PlatformSetup setup{};
    setup.commandTail = run.CommandTail;
    setup.output = &output;
    setup.display = nullptr;
    setup.keys = &noKeys;
    setup.files = run.Files != nullptr ? run.Files : &noDrives;
    setup.heapCapacity = run.Heap;
    setup.unwindOnEnd = true;
    StartPlatform(setup);
    body();
  });
}

const std::string& FuzzOutput() { return output.text; }

void FuzzFailure(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

void FuzzCheck(bool holds, const char* what) {
  if (!holds) FuzzFailure(what);
}

}  // namespace kolv
