#include "platform/platform.h"

#include <thread>

#include "platform/outcome.h"
#include "platform/storage.h"

namespace kolv {
namespace {

const char* tail;
const char* refusal;
StandardOutput* output;
Display* display;
KeySource* keys;
FileServices* files;
RecordOutput* record;
bool unwinds;
std::thread::id started;

}  // namespace

void StartPlatform(const PlatformSetup& setup) {
  started = std::this_thread::get_id();
  unwinds = setup.unwindOnEnd;
  tail = setup.commandTail;
  refusal = setup.commandRefusal;
  while (*tail == ' ') ++tail;
  display = setup.display;
  keys = setup.keys;
  files = setup.files;
  record = setup.record;

  output = setup.output;  // console output first: fatal reports need it
  StartOutcome(files->Trashing());
  StartStorage(setup.heapCapacity);
  StartWindows();
  StartKeyboard();
  StartFileServices();
}

const char* CommandTail() { return tail; }

const char* CommandLineRefusal() { return refusal; }
StandardOutput& PlatformOutput() { return *output; }
Display* PlatformDisplay() { return display; }
KeySource& PlatformKeys() { return *keys; }
FileServices& PlatformFiles() { return *files; }
RecordOutput* PlatformRecord() { return record; }
bool PlatformUnwinds() { return unwinds; }
bool OnPlatformThread() { return std::this_thread::get_id() == started; }

}  // namespace kolv
