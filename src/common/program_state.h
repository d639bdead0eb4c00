#pragma once
// The program-wide state that several modules read: the two window handles
// and the option flags. The main flow gives the flags their values
// (ReadOptions, on the run path only) and the screen layout the handles
// (OpenScreen); the search, verification and deletion read them directly. The
// file list is not here: it is the main flow's, handed to each step.

#include "common/command_line.h"
#include "platform/window.h"

namespace kolv {

struct ProgramState {
  WindowHandle BannerWindow;  // first value: OpenScreen
  WindowHandle WorkWindow;    // first value: OpenScreen
  OptionFlags Options;        // first value: ReadOptions, on the run path only
};

ProgramState& Program();

}  // namespace kolv
