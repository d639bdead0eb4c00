#include "driver/program.h"

#include "driver/usage.h"
#include "platform/termination.h"
#include "screen/screen_layout.h"
#include "search/search_driver.h"
#include "verify/verify_and_delete.h"

namespace kolv {
namespace {

ProgramState state;

void MainFlow() {
  OpenScreen(state.Files);
  if (!CommandLineFits()) FatalError("Command line : too long");
  bool usage = CommandWordCount() == 0;
  if (!usage) {
    // The lower-case key is looked up only when the upper-case one is absent.
    usage = SwitchPresent("H");
    if (!usage) usage = SwitchPresent("h");
  }
  if (usage) {
    ShowUsage();
  } else {
    OptionFlags& options = state.Options;
    ReadOptions(options.IncludeSubdirs, options.StartAtRoot, options.IndividualVerify,
                options.NoVerify);
    SearchAll(state.Files);
    VerifyAndDelete(state.Files);
  }
  CloseScreen(state.Files);
}

}  // namespace

ProgramState& Program() { return state; }

void RunKolv() {
  BuildSwitchList();
  MainFlow();
  EndProcess(0);
}

}  // namespace kolv
