/*
 * Writes bytes unchanged to the process's standard handles, in parts that WriteAll strings
 * together. Standard output looks its handle up at each write, while the record keeps the one it
 * was opened with.
 */
#include "platform/windows/standard_output.h"

#include <windows.h>

#include <cstddef>

#include "platform/portable/write_all.h"

namespace kolv {
namespace {

// Whole unless a write fails or takes nothing; at most 64 KiB a write.
void WriteHandle(HANDLE handle, const char* text, std::size_t length) {
  WriteAll(text, length, [handle](const char* bytes, std::size_t count) {
    DWORD written = 0;
    // 100000 bytes go as 65536 and then, if that part is taken whole, 34464.
    const DWORD part = count > 0x10000 ? 0x10000 : static_cast<DWORD>(count);
    if (!WriteFile(handle, bytes, part, &written, nullptr) || written == 0)
      return WritePart{WritePart::Failed, 0};
    return WritePart{WritePart::Taken, written};
  });
}

class HandleOutput : public StandardOutput {
 public:
  void Write(const char* text, std::size_t length) override {
    WriteHandle(GetStdHandle(STD_OUTPUT_HANDLE), text, length);
  }
};

class ErrorRecord : public RecordOutput {
 public:
  explicit ErrorRecord(HANDLE handle) : handle_(handle) {}
  void Write(const char* text, std::size_t length) override { WriteHandle(handle_, text, length); }

 private:
  HANDLE handle_;
};

}  // namespace

RecordOutput* OpenWindowsRecord() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so its success is the test for one.
  if (error == nullptr || error == INVALID_HANDLE_VALUE || GetConsoleMode(error, &mode))
    return nullptr;
  // Built once, from the handle of the first call that gets here; later calls return the same
  // object.
  static ErrorRecord record(error);
  return &record;
}

StandardOutput& WindowsStandardOutput() {
  static HandleOutput output;
  return output;
}

}  // namespace kolv
