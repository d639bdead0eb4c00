/*
 * Runs the platform, or the whole program through RunKolv, inside the test process on scripted
 * keys and in-memory output. StartTestPlatform fills a PlatformSetup from its arguments and from
 * default doubles; RunKolvInProcess calls it inside RunUnwinding and gathers the result once that
 * returns. Output, record and command tail are globals shared by all runs, so runs must not
 * overlap, and what TestOutput and TestRecord refer to changes with later runs.
 */
#include "support/in_process.h"

#include "driver/program.h"
#include "platform/cell_screen.h"
#include "platform/platform.h"
#include "platform/termination.h"
#include "platform/virtual/virtual_screen.h"
#include "support/file_service_doubles.h"
#include "support/screen_dump.h"

namespace kolv {
namespace {

// Scripted keys that keep the screen as it stood at each keystroke's wait.
class WatchedKeys : public KeySource {
 public:
  explicit WatchedKeys(const std::string& script) : keys_(script) {}
  bool ReadKey(std::uint8_t& code) override {
    if (!secondCode_) {
      waits.push_back(DumpScreen(Screen()));
      cursors.push_back({Screen().CursorColumn, Screen().CursorRow});
    }
    bool read = keys_.ReadKey(code);
    // An extended key arrives as two codes, 0 and then its own. The read after a 0 belongs to the
    // same keystroke and takes no snapshot: the codes 0, 72 give one entry in `waits` and one in
    // `cursors`.
    secondCode_ = read && code == 0 && !secondCode_;
    return read;
  }
  void DiscardTypedKeys() override { keys_.DiscardTypedKeys(); }
  std::size_t Unread() const { return keys_.Unread(); }
  const std::vector<std::size_t>& WaitStarts() const { return keys_.WaitStarts(); }

  std::vector<std::string> waits;
  std::vector<std::pair<int, int>> cursors;

 private:
  ScriptedKeys keys_;
  bool secondCode_ = false;
};

CapturedOutput output;

class CapturedRecord : public RecordOutput {
 public:
  void Write(const char* text, std::size_t length) override { this->text.append(text, length); }
  std::string text;
};
CapturedRecord record;
NoDrives noDrives;
ScriptedKeys noKeys;
std::string tailKept;

}  // namespace

void StartTestPlatform(std::size_t heap, const char* tail, FileServices* files, KeySource* keys,
                       Display* display, RecordOutput* kept, const char* refusal) {
  output.text.clear();
  noKeys = ScriptedKeys();
  // The setup gets a bare pointer, so the text is copied to where it outlives the caller's string.
  tailKept = tail;
  PlatformSetup setup{};
  setup.commandTail = tailKept.c_str();
  setup.commandRefusal = refusal;
  setup.output = &output;
  setup.display = display;
  setup.keys = keys != nullptr ? keys : &noKeys;
  setup.files = files != nullptr ? files : &noDrives;
  setup.record = kept;
  setup.heapCapacity = heap;
  setup.unwindOnEnd = true;
  StartPlatform(setup);
}

const std::string& TestOutput() { return output.text; }
const std::string& TestRecord() { return record.text; }

CapturedRun RunUnwindingCaptured(const std::function<void()>& body) {
  int code = RunUnwinding(body);
  return CapturedRun{code, output.text};
}

KolvResult RunKolvInProcess(const KolvRun& run) {
  WatchedKeys keys(run.keys);
  VirtualDisplay display;
  int code = RunUnwinding([&] {
    // StartTestPlatform empties the output but not the record, so that is done here.
    record.text.clear();
    SetDryRun(run.dryRun);
    StartTestPlatform(run.heap, run.commandTail.c_str(), run.files, &keys, &display, &record,
                      run.commandRefusal);
    RunKolv();
  });
  // The texts are copied out of the globals before another run clears them.
  return KolvResult{code,          output.text,       keys.waits,  keys.Unread(),
                    display.beeps, keys.WaitStarts(), record.text, keys.cursors,
                    display.closingLines};
}

KolvResult RunKolvInProcess(const std::string& commandTail, FileServices* files,
                            const std::string& keys) {
  KolvRun run;
  run.commandTail = commandTail;
  run.files = files;
  run.keys = keys;
  return RunKolvInProcess(run);
}

}  // namespace kolv
