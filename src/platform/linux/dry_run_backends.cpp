/*
 * Supplies a dry run's report output and key source, each a single object made at its first call.
 */
#include "platform/linux/dry_run_backends.h"

#include <string>

#include "platform/linux/descriptor_write.h"

namespace kolv {
namespace {

class StandardError final : public StandardOutput {
 public:
  void Write(const char* text, std::size_t length) override { WriteStandardError(std::string(text, length)); }
};

class NoKeys final : public KeySource {
 public:
  bool ReadKey(std::uint8_t& code) override {
    (void)code;
    // ReadKeyNoEcho takes false as the end of input and answers 00h from then on.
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
