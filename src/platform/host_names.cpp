#include "platform/host_names.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/backends.h"
#include "platform/platform.h"

namespace kolv {
namespace {

// '»' in code page 437: what is left out of a name too long for its cells.
constexpr char LeftOutMark = '\xAF';
constexpr std::size_t KeptEnd = 12;

void FitCells(const std::string& text, std::size_t cells, char (&out)[HostCellsSize]) {
  if (text.size() <= cells) {
    CopyText(out, HostCellsSize, text.c_str(), text.size());
    return;
  }
  const std::size_t start = cells - KeptEnd - 1;
  CopyText(out, HostCellsSize, text.c_str(), start);
  AppendChar(out, LeftOutMark);
  AppendText(out, HostCellsSize, text.c_str() + text.size() - KeptEnd, KeptEnd);
}

// The cells of the host name of `name`, when `shortName` (its last
// component) is a tail name. Every tail name holds a '~', so a name without
// one is never looked up.
bool TailHostName(const std::string& name, const std::string& shortName, std::string& cells) {
  if (shortName.find('~') == std::string::npos) return false;
  return PlatformFiles().HostName(name.c_str(), cells) && IsTailNameOf(shortName, cells);
}

}  // namespace

bool IsTailNameOf(std::string_view shortName, std::string_view host) {
  if (shortName.find('~') == std::string_view::npos) return false;
  if (shortName.size() != host.size()) return true;
  for (std::size_t i = 0; i < host.size(); ++i)
    if (UpperCaseChar(host[i]) != shortName[i]) return true;
  return false;
}

bool TailNameCells(const char* name, std::size_t size, std::size_t cells,
                   char (&out)[HostCellsSize]) {
  out[0] = '\0';
  const std::string_view whole(name, TextLength(name, size));
  const std::size_t slash = whole.rfind('\\');
  const std::string_view last = whole.substr(slash == std::string_view::npos ? 0 : slash + 1);
  // Most names are no tail name: nothing to look up, nothing to copy.
  if (last.find('~') == std::string_view::npos) return false;
  std::string host;
  if (!TailHostName(std::string(whole), std::string(last), host)) return false;
  FitCells(host, cells, out);
  return true;
}

bool TailSpellingCells(const char* path, std::size_t size, std::size_t cells,
                       char (&out)[HostCellsSize]) {
  out[0] = '\0';
  const std::string whole(path, TextLength(path, size));
  std::string spelling;
  bool tailed = false;
  // Each component from the one after the root: "C:\A", "C:\A\B", ...
  std::size_t from = whole.find('\\');
  while (from != std::string::npos && from + 1 < whole.size()) {
    const std::size_t end = whole.find('\\', from + 1);
    if (end == std::string::npos) break;
    const std::string component = whole.substr(from + 1, end - from - 1);
    const std::string prefix = whole.substr(0, end);
    std::string host;
    if (!tailed) tailed = TailHostName(prefix, component, host);
    if (tailed) {
      if (host.empty() && !PlatformFiles().HostName(prefix.c_str(), host)) return false;
      spelling += host + '/';
    }
    from = end;
  }
  if (!tailed) return false;
  FitCells(spelling, cells, out);
  return true;
}

}  // namespace kolv
