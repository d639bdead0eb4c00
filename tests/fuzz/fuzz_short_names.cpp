// Short names for any directory listing: host names of any bytes (all but
// '/' and NUL), read in two batches as a directory seen once and then again
// with entries that appeared since. Every name given must be a legal 8.3
// name, no two entries may share one, and a legal name keeps its own form
// while no earlier entry has it.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "fuzz/fuzz_support.h"
#include "platform/portable/short_names.h"

namespace kolv {
namespace {

bool IsNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("$#&@!%()-{}'^_~").find(c) != std::string_view::npos;
}

bool IsDevice(std::string_view base) {
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* device : devices)
    if (base == device) return true;
  return base.size() == 4 && (base.substr(0, 3) == "COM" || base.substr(0, 3) == "LPT") &&
         base[3] >= '1' && base[3] <= '9';
}

// BASE or BASE.EXT: 1 to 8 and 1 to 3 name characters.
bool IsLegal(std::string_view name, bool devicesToo) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  if (!std::all_of(base.begin(), base.end(), IsNameChar)) return false;
  if (!std::all_of(ext.begin(), ext.end(), IsNameChar)) return false;
  return devicesToo || !IsDevice(base);
}

std::string Upper(const std::string& host) {
  std::string upper;
  for (char c : host) upper.push_back(UpperCaseChar(c));
  return upper;
}

// A listing as the host gives it: no empty names, no "." or "..", each name
// once, sorted by its bytes.
std::vector<std::string> Listing(const std::string& bytes) {
  std::vector<std::string> names;
  std::string name;
  for (char c : bytes + '/') {
    if (c != '/' && c != '\0') {
      name.push_back(c);
      continue;
    }
    if (!name.empty() && name != "." && name != "..") names.push_back(name);
    name.clear();
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void CheckBatch(const std::vector<std::string>& hostNames, std::uint32_t first,
                ShortNameMap& given) {
  ShortNameMap before = given;
  std::vector<ShortName> out;
  AssignShortNames(hostNames, first, given, out);
  FuzzCheck(out.size() == hostNames.size(), "not one short name per host name");

  std::size_t named = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::string name(out[i].Text, TextLength(out[i].Text));
    FuzzCheck(name.size() < sizeof out[i].Text, "a short name without its NUL");
    if (name.empty()) continue;
    ++named;
    FuzzCheck(IsLegal(name, false), "a short name that is no legal 8.3 name");
    FuzzCheck(before.count(name) == 0, "a short name an earlier entry had");
    auto entry = given.find(name);
    FuzzCheck(entry != given.end() && entry->second == first + i,
              "a short name not recorded for its entry");
    std::string upper = Upper(hostNames[i]);
    bool ownForm = IsLegal(upper, false);
    bool takenEarlier = before.count(upper) != 0;
    for (std::size_t j = 0; j < i && !takenEarlier; ++j)
      takenEarlier = TextEquals(out[j].Text, sizeof out[j].Text, upper.c_str(), upper.size() + 1);
    if (ownForm && !takenEarlier)
      FuzzCheck(name == upper, "a legal name lost its own form");
    if (name != upper) FuzzCheck(name.find('~') != std::string::npos, "a changed name has no tail");
  }
  FuzzCheck(given.size() == before.size() + named, "names given twice in one batch");
  for (const auto& [name, entry] : before) {
    auto kept = given.find(name);
    FuzzCheck(kept != given.end() && kept->second == entry, "an earlier name changed meaning");
  }
}

}  // namespace
}  // namespace kolv

// The first byte says how many of the names come in the first batch; the
// rest is the names, separated by '/' or NUL. The second batch leaves out
// the names the first one had.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kolv;
  FuzzInput input{data, size, 0};
  std::size_t split = TakeByte(input);
  std::vector<std::string> all = Listing(TakeRest(input));
  if (split > all.size()) split = all.size();
  std::vector<std::string> firstBatch(all.begin(), all.begin() + static_cast<long>(split));
  std::vector<std::string> later(all.begin() + static_cast<long>(split), all.end());
  std::sort(firstBatch.begin(), firstBatch.end());

  ShortNameMap given;
  CheckBatch(firstBatch, 0, given);
  CheckBatch(later, static_cast<std::uint32_t>(firstBatch.size()), given);
  return 0;
}
