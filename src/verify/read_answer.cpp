/*
 * Reads keys until one is accepted or the input ends; the end is tested after each read, before
 * the key's value is used.
 */
#include "verify/read_answer.h"

#include "base/text.h"
#include "platform/keyboard.h"

namespace kolv {

char ReadAnswer(const char* accepted, char atEnd) {
  for (;;) {
    char key = ReadKeyNoEcho();
    if (KeyboardAtEnd()) return atEnd;
    if (key == '\0') {
      ReadKeyNoEcho();  // the scan code of the same keystroke
      continue;
    }
    key = UpperCaseChar(key);
    for (const char* letter = accepted; *letter != '\0'; ++letter)
      if (key == *letter) return key;
  }
}

}  // namespace kolv
