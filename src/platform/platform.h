#pragma once
// Platform start-up: the services start in this order: console output, the
// heap, the text windows, the file services. The host (driver/main.cpp) and
// the tests each hand over their own backends.

#include <cstddef>

#include "platform/backends.h"

namespace kolv {

struct PlatformSetup {
  const char* commandTail;   // the text after the program's name, NUL-terminated
  // nullptr, or the report that refuses the command line: the host's entry
  // could not read an argument the one way its user means it
  const char* commandRefusal;
  StandardOutput* output;
  Display* display;          // nullptr: the screen is drawn nowhere
  KeySource* keys;
  FileServices* files;
  RecordOutput* record;      // nullptr: no record is kept
  std::size_t heapCapacity;  // 0: as much as the host gives
  bool unwindOnEnd;          // tests: EndProcess unwinds to RunUnwinding
};

// Keeps the command tail (leading blanks skipped) and starts the services in
// order. The host switches the breaks off before this (platform/breaks.h).
void StartPlatform(const PlatformSetup& setup);

// The command tail: NUL-terminated, leading blanks skipped.
const char* CommandTail();

// The report the command line is refused with, or nullptr.
const char* CommandLineRefusal();

// The backends of the running platform, for the service modules.
StandardOutput& PlatformOutput();
Display* PlatformDisplay();
KeySource& PlatformKeys();
FileServices& PlatformFiles();
RecordOutput* PlatformRecord();
bool PlatformUnwinds();
// True on the thread that started the platform, the one the program runs on.
// A backend's own threads (the host reads ahead on some) are not it.
bool OnPlatformThread();

// The start-up steps of the service modules, in the order StartPlatform runs them.
void StartWindows();
void StartKeyboard();
void StartFileServices();

}  // namespace kolv
