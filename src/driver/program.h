#pragma once
// The main module: the program-wide state and the main flow, run once.

#include "driver/command_line.h"
#include "platform/window.h"
#include "search/file_list.h"

namespace kolv {

struct ProgramState {
  WindowHandle BannerWindow;  // first value: OpenScreen
  WindowHandle WorkWindow;    // first value: OpenScreen
  OptionFlags Options;        // first value: ReadOptions, on the run path only
  FileList Files;             // made empty by OpenScreen
};

// The program-wide state, read directly by the modules that need it.
ProgramState& Program();

// The program's start-up after the platform's (the switch list), the main
// flow, and the end of the process with exit code 0. Never returns.
[[noreturn]] void RunKolv();

}  // namespace kolv
