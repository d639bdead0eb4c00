/*
 * Writes bytes unchanged to standard output or standard error, both through WriteAll. HandleOutput
 * asks for its handle at each write, while ErrorRecord keeps the one OpenWindowsRecord accepted.
 */
#include "platform/windows/standard_output.h"

#include <windows.h>

namespace kolv {
namespace {

void WriteAll(HANDLE handle, const char* text, std::size_t length) {
  while (length > 0) {
    DWORD written = 0;
    const DWORD part = length > 0x10000 ? 0x10000 : static_cast<DWORD>(length);
    // A write may take fewer bytes than asked, hence the loop. On failure the rest is dropped
    // without a report, and a count of zero must also stop it or it would never end.
    if (!WriteFile(handle, text, part, &written, nullptr) || written == 0) return;
    text += written;
    length -= written;
  }
}

class HandleOutput : public StandardOutput {
 public:
  void Write(const char* text, std::size_t length) override {
    WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), text, length);
  }
};

class ErrorRecord : public RecordOutput {
 public:
  explicit ErrorRecord(HANDLE handle) : handle_(handle) {}
  void Write(const char* text, std::size_t length) override { WriteAll(handle_, text, length); }

 private:
  HANDLE handle_;
};

}  // namespace

RecordOutput* OpenWindowsRecord() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle, which tells a console from a pipe or file.
  if (error == nullptr || error == INVALID_HANDLE_VALUE || GetConsoleMode(error, &mode))
    return nullptr;
  static ErrorRecord record(error);
  return &record;
}

StandardOutput& WindowsStandardOutput() {
  static HandleOutput output;
  return output;
}

}  // namespace kolv
