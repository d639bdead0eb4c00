#include "platform/linux/dry_run_backends.h"

#include <unistd.h>

#include "platform/linux/descriptor_write.h"

namespace kolv {
namespace {

class StandardError final : public StandardOutput {
 public:
  void Write(const char* text, std::size_t length) override {
    // Whole unless it fails, which leaves nothing more to say it with.
    WriteAll(text, length, [](const char* bytes, std::size_t count) {
      return WriteSome(STDERR_FILENO, bytes, count);
    });
  }
};

class NoKeys final : public KeySource {
 public:
  bool ReadKey(std::uint8_t& code) override {
    (void)code;
    return false;
  }
  void DiscardTypedKeys() override {}
};

}  // namespace

StandardOutput& DryRunReports() {
  static StandardError reports;
  return reports;
}

KeySource& DryRunKeys() {
  static NoKeys keys;
  return keys;
}

}  // namespace kolv
