#include "driver/program.h"

#include <new>

#include "common/command_line.h"
#include "common/program_state.h"
#include "driver/usage.h"
#include "platform/outcome.h"
#include "platform/platform.h"
#include "platform/termination.h"
#include "screen/screen_layout.h"
#include "search/file_list.h"
#include "search/search_driver.h"
#include "verify/verify_and_delete.h"

namespace kolv {
namespace {

// The files found: made empty by OpenScreen, handed to each step.
FileList files;

void MainFlow() {
  OpenScreen(files);
  if (const char* refusal = CommandLineRefusal()) {
    NoteCommandLineRefused();
    FatalError(refusal);
  }
  if (!CommandLineFits()) {
    NoteCommandLineRefused();
    FatalError("Command line : too long");
  }
  bool usage = CommandWordCount() == 0;
  if (!usage) {
    // The lower-case key is looked up only when the upper-case one is absent.
    usage = SwitchPresent("H");
    if (!usage) usage = SwitchPresent("h");
    // "/?" asks for the same screen, as it does of DOS programs.
    if (!usage) usage = SwitchPresent("?");
  }
  if (usage) {
    ShowUsage();
  } else {
    OptionFlags& options = Program().Options;
    ReadOptions(options.IncludeSubdirs, options.StartAtRoot, options.IndividualVerify,
                options.NoVerify);
    SearchAll(files);
    NoteSearchEnded(FileCount(files));
    VerifyAndDelete(files);
  }
  CloseScreen(files);
}

}  // namespace

void RunKolv() {
  BuildSwitchList();
  MainFlow();
  EndProcess(0);
}

void StartAndRunKolv(const PlatformSetup& setup) {
  StartPlatform(setup);
  // The host's own tables share the address space with the heap pool, which
  // takes what the host gives.
  std::set_new_handler([] {
    // A backend's thread gives up what it was doing; the program's own thread
    // makes the report.
    if (!OnPlatformThread()) throw std::bad_alloc();
    std::set_new_handler(nullptr);
    FatalError("Storage, Fatal error : Heap overflow");
  });
  RunKolv();
}

}  // namespace kolv
