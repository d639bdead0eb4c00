#include "platform/host/short_names.h"

#include <string_view>

#include "base/text.h"

namespace kolv {
namespace {

// The largest tail number: "~9999999" fills all 8 characters of the name.
constexpr std::uint32_t LastTailNumber = 9999999;

// Characters an 8.3 name may hold, besides letters and digits.
bool IsShortNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("$#&@!%()-{}'^_~").find(c) != std::string_view::npos;
}

bool IsDeviceName(std::string_view base) {
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CLOCK$")
    return true;
  return base.size() == 4 && (base.substr(0, 3) == "COM" || base.substr(0, 3) == "LPT") &&
         base[3] >= '1' && base[3] <= '9';
}

// The upper-case form of a host name that is a legal 8.3 name and no device;
// empty for every other name.
std::string PlainForm(const std::string& host) {
  // Name, dot and extension: never more than 12 characters.
  if (host.size() > 12) return {};
  std::string upper;
  for (char c : host) upper.push_back(UpperCaseChar(c));
  std::size_t dot = upper.find('.');
  std::string_view base(upper.data(), dot == std::string::npos ? upper.size() : dot);
  std::string_view ext;
  if (dot != std::string::npos) ext = std::string_view(upper).substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return {};
  if (dot != std::string::npos && ext.empty()) return {};
  for (char c : base)
    if (!IsShortNameChar(c)) return {};
  for (char c : ext)
    if (!IsShortNameChar(c)) return {};
  if (IsDeviceName(base)) return {};
  return upper;
}

// What a tail name is made of: the base (not yet cut) and the extension.
struct TailParts {
  std::string Base;
  std::string Ext;
};

char TailChar(char c) {
  return (static_cast<unsigned char>(c) >= 0x80 || !IsShortNameChar(c)) ? '_' : c;
}

// Upper-case without spaces and leading dots; the last dot divides base and
// extension and every dot before it goes.
TailParts TailOf(const std::string& host) {
  std::string text;
  for (char c : host)
    if (c != ' ' && !(c == '.' && text.empty())) text.push_back(UpperCaseChar(c));
  std::size_t last = text.rfind('.');
  TailParts parts;
  for (std::size_t i = 0; i < text.size() && i < last; ++i)
    if (text[i] != '.') parts.Base.push_back(TailChar(text[i]));
  if (last != std::string::npos)
    for (std::size_t i = last + 1; i < text.size() && parts.Ext.size() < 3; ++i)
      parts.Ext.push_back(TailChar(text[i]));
  return parts;
}

// BASE~N.EXT, the base cut so that the name stays within 8 characters.
std::string TailName(const TailParts& parts, std::uint32_t number) {
  std::string digits = std::to_string(number);
  std::size_t keep = 7 - digits.size();
  if (keep > 6) keep = 6;
  std::string name = parts.Base.substr(0, keep) + "~" + digits;
  if (!parts.Ext.empty()) name += "." + parts.Ext;
  return name;
}

}  // namespace

void AssignShortNames(const std::vector<std::string>& hostNames, std::uint32_t firstEntry,
                      ShortNameMap& given, std::vector<ShortName>& out) {
  given.reserve(given.size() + hostNames.size());
  std::size_t first = out.size();
  out.resize(first + hostNames.size());
  // Legal names first: each keeps its form unless an earlier entry has it.
  // Once they are in `given`, tails keep clear of every legal name of the
  // batch, also of those that come later in the order.
  std::vector<bool> named(hostNames.size(), false);
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    std::string name = PlainForm(hostNames[i]);
    if (name.empty() || !given.emplace(name, firstEntry + static_cast<std::uint32_t>(i)).second)
      continue;
    CopyText(out[first + i].Text, sizeof out[first + i].Text, name.c_str(), name.size() + 1);
    named[i] = true;
  }
  // Per base and extension, the number to try next: the numbers below it are
  // taken, and taken names are never given back.
  std::unordered_map<std::string, std::uint32_t> nextNumber;
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    if (named[i]) continue;
    TailParts parts = TailOf(hostNames[i]);
    std::uint32_t& number = nextNumber[parts.Base.substr(0, 6) + "." + parts.Ext];
    if (number == 0) number = 1;
    std::string name;
    for (; number <= LastTailNumber; ++number) {
      std::string candidate = TailName(parts, number);
      if (given.count(candidate) == 0) {
        name = candidate;
        ++number;
        break;
      }
    }
    CopyText(out[first + i].Text, sizeof out[first + i].Text, name.c_str(), name.size() + 1);
    if (!name.empty()) given.emplace(name, firstEntry + static_cast<std::uint32_t>(i));
  }
}

}  // namespace kolv
