/*
 * Builds the text of a trashed file's info: TrashInfoText puts the percent-encoded path and the
 * local deletion time under the [Trash Info] heading, a line each. Encoding keeps a newline in a
 * file's name from starting a line of its own.
 */
#include "platform/linux/files/trash_info.h"

#include <cstdlib>

namespace kolv {
namespace {

bool IsKeptAsItIs(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
}

}  // namespace

std::string PercentEncoded(const std::string& bytes) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size());
  for (char c : bytes) {
    // Unsigned, so that bytes from 0x80 up give an index from 0 to 15: 0xC3 becomes %C3.
    const auto byte = static_cast<unsigned char>(c);
    if (IsKeptAsItIs(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += Hex[byte >> 4];
      encoded += Hex[byte & 0x0F];
    }
  }
  return encoded;
}

std::string DeletionDate(std::time_t when) {
  // TZ read afresh where it changed: the C library reads it once otherwise,
  // and tzset looks at /etc/localtime again on every call, a file's cost.
  static std::string lastZone;
  static bool zoneRead = false;
  const char* zone = std::getenv("TZ");
  std::string current;
  // The '=' tells an empty TZ ("=") from one that is not set ("").
  if (zone != nullptr) current.append(1, '=').append(zone);
  if (!zoneRead || current != lastZone) {
    tzset();
    lastZone = current;
    zoneRead = true;
  }
  struct tm local{};
  char text[32] = "";
  // A time that cannot be converted leaves the text empty.
  if (localtime_r(&when, &local) != nullptr) strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string TrashInfoText(const std::string& path, std::time_t when) {
  return "[Trash Info]\nPath=" + PercentEncoded(path) + "\nDeletionDate=" + DeletionDate(when) + "\n";
}

}  // namespace kolv
