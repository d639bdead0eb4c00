#include "platform/keyboard.h"

#include <cstdint>

#include "platform/backends.h"
#include "platform/cell_screen.h"
#include "platform/platform.h"

namespace kolv {
namespace {

bool atEnd;
// A wait is under way: a key was read and the screen has not changed since.
bool waiting;
std::uint64_t changesAtRead;
// The last code was 00h: the next one is its scan code.
bool scanCodeNext;

}  // namespace

void StartKeyboard() {
  atEnd = false;
  waiting = false;
  changesAtRead = 0;
  scanCodeNext = false;
}

char ReadKeyNoEcho() {
  // Whatever the user answers must have been seen first.
  if (Display* display = PlatformDisplay()) display->Flush(Screen());
  if (atEnd) return '\0';
  // Every prompt is written before its wait, and nothing is written between
  // the reads of one wait (ignored keys, the scan code after a 00h): a read
  // after a change of the screen begins a new wait, and keys typed before
  // its prompt stood on the screen must not answer it.
  const bool sameWait = scanCodeNext || (waiting && ScreenChanges() == changesAtRead);
  if (!sameWait) PlatformKeys().DiscardTypedKeys();
  waiting = true;
  changesAtRead = ScreenChanges();
  std::uint8_t code = 0;
  if (!PlatformKeys().ReadKey(code)) {
    atEnd = true;
    return '\0';
  }
  scanCodeNext = !scanCodeNext && code == 0;
  return static_cast<char>(code);
}

bool KeyboardAtEnd() { return atEnd; }

}  // namespace kolv
