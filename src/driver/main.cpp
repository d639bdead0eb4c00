// Process entry: the host platform, then the program.

#include <string>

#include "driver/program.h"
#include "platform/host/host_files.h"
#include "platform/host/host_terminal.h"
#include "platform/breaks.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  kolv::SwitchOffBreaks();  // before anything else, for the whole run

  // The command tail as DOS hands it over: the words after the program's
  // name, joined with one blank each.
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }

  kolv::PlatformSetup setup{};
  setup.commandTail = tail.c_str();
  setup.output = &kolv::HostStandardOutput();
  setup.display = kolv::OpenHostDisplay();
  setup.keys = &kolv::HostKeys();
  setup.files = &kolv::DefaultHostFiles();
  setup.heapCapacity = 0;
  setup.unwindOnEnd = false;
  kolv::StartPlatform(setup);
  kolv::RunKolv();
}
