#include "platform/windows/standard_output.h"

#include <windows.h>

namespace kolv {
namespace {

class HandleOutput : public StandardOutput {
 public:
  void Write(const char* text, std::size_t length) override {
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    while (length > 0) {
      DWORD written = 0;
      const DWORD part = length > 0x10000 ? 0x10000 : static_cast<DWORD>(length);
      if (!WriteFile(handle, text, part, &written, nullptr) || written == 0) return;
      text += written;
      length -= written;
    }
  }
};

}  // namespace

StandardOutput& WindowsStandardOutput() {
  static HandleOutput output;
  return output;
}

}  // namespace kolv
