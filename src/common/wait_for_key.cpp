/*
 * Drains a two-code key so its second code cannot answer the next pause.
 */
#include "common/wait_for_key.h"

#include "platform/keyboard.h"

namespace kolv {

char WaitForKey() {
  const char key = ReadKeyNoEcho();
  if (key == '\0') ReadKeyNoEcho();
  return key;
}

}  // namespace kolv
