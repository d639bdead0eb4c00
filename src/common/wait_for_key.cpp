/*
 * Discards one whole keystroke, leaving no second code for later reads.
 */
#include "common/wait_for_key.h"

#include "platform/keyboard.h"

namespace kolv {

void WaitForKey() {
  if (ReadKeyNoEcho() == '\0') ReadKeyNoEcho();
}

}  // namespace kolv
