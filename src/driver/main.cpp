// Process entry: the host platform, then the program.

#include <cstring>
#include <new>
#include <string>

#include "driver/completion.h"
#include "driver/program.h"
#include "platform/host/host_files.h"
#include "platform/host/host_terminal.h"
#include "platform/breaks.h"
#include "platform/platform.h"
#include "platform/termination.h"

int main(int argc, char** argv) {
  // For the shell's completion: names on standard output, no screen, no keys.
  if (argc > 1 && std::strcmp(argv[1], "--complete") == 0) {
    kolv::WriteCompletions(kolv::DefaultHostFiles(), argc > 2 ? argv[2] : "",
                           kolv::HostStandardOutput());
    return 0;
  }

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
  // The directory tables share the address space with the heap pool, which
  // takes what the host gives: when they run out it is the heap overflow,
  // reported and ended like one, not an abort that leaves the terminal raw.
  std::set_new_handler([] {
    std::set_new_handler(nullptr);
    kolv::FatalError("Storage, Fatal error : Heap overflow");
  });
  kolv::RunKolv();
}
