#include "platform/keyboard.h"

#include <cstdint>

#include "platform/backends.h"
#include "platform/cell_screen.h"
#include "platform/platform.h"

namespace kolv {
namespace {

bool atEnd;

}  // namespace

void StartKeyboard() { atEnd = false; }

char ReadKeyNoEcho() {
  // Whatever the user answers must have been seen first.
  if (Display* display = PlatformDisplay()) display->Flush(Screen());
  if (atEnd) return '\0';
  std::uint8_t code = 0;
  if (!PlatformKeys().ReadKey(code)) {
    atEnd = true;
    return '\0';
  }
  return static_cast<char>(code);
}

bool KeyboardAtEnd() { return atEnd; }

}  // namespace kolv
