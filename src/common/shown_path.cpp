/*
 * Measures the path first, then copies it whole or drops its front.
 */
#include "common/shown_path.h"

#include "base/text.h"

namespace kolv {

void ShowPath(const char* path, std::size_t size, std::size_t longest, std::size_t kept,
              char (&shown)[ShownPathSize]) {
  const std::size_t length = TextLength(path, size);
  if (length <= longest) {
    CopyText(shown, ShownPathSize, path, length);
    return;
  }
  JoinText(shown, CutMark);
  // `kept` must not exceed `length`: 70 characters keeping 67 start at offset 3.
  AppendText(shown, ShownPathSize, path + length - kept, kept);
}

}  // namespace kolv
