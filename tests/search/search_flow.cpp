/*
 * Hands the program's shared option flags to ReadOptions before SearchAll runs; the switch list
 * and the screen come first.
 */
#include "search_flow.h"

#include "common/command_line.h"
#include "common/program_state.h"
#include "screen/screen_layout.h"
#include "search/search_driver.h"

namespace kolv {

void RunSearchStep(FileList& list) {
  BuildSwitchList();
  OpenScreen(list);
  OptionFlags& o = Program().Options;
  ReadOptions(o.IncludeSubdirs, o.StartAtRoot, o.IndividualVerify, o.NoVerify);
  SearchAll(list);
}

}  // namespace kolv
