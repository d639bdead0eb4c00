#include "platform/portable/short_names.h"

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

// The upper-case form of a host name that is a legal 8.3 name and no device,
// into `form`; false (and `form` empty) for every other name.
bool PlainForm(std::string_view host, char (&form)[NameSize]) {
  form[0] = '\0';
  // Name, dot and extension: never more than 12 characters.
  if (host.empty() || host.size() > 12) return false;
  std::size_t dot = host.find('.');
  std::size_t baseLength = dot == std::string_view::npos ? host.size() : dot;
  std::size_t extLength = dot == std::string_view::npos ? 0 : host.size() - dot - 1;
  if (baseLength == 0 || baseLength > 8 || extLength > 3) return false;
  if (dot != std::string_view::npos && extLength == 0) return false;
  CopyText(form, sizeof form, host.data(), host.size());
  UpperCaseText(form);
  for (std::size_t i = 0; i < host.size(); ++i)
    if (i != dot && !IsShortNameChar(form[i])) {
      form[0] = '\0';
      return false;
    }
  if (IsDeviceName(std::string_view(form, baseLength))) {
    form[0] = '\0';
    return false;
  }
  return true;
}

// What a tail name is made of: the base (no more than a tail keeps of it) and
// the extension.
struct TailParts {
  char Base[7];
  char Ext[4];
};

char TailChar(char c) {
  return (static_cast<unsigned char>(c) >= 0x80 || !IsShortNameChar(c)) ? '_' : c;
}

// Upper-case without spaces and leading dots; the last dot divides base and
// extension and every dot before it goes.
TailParts TailOf(std::string_view host) {
  // Where the text without spaces and leading dots begins, and its last dot.
  std::size_t start = 0;
  while (start < host.size() && (host[start] == ' ' || host[start] == '.')) ++start;
  std::size_t last = host.rfind('.');
  if (last != std::string_view::npos && last < start) last = std::string_view::npos;
  TailParts parts{};
  std::size_t baseEnd = last == std::string_view::npos ? host.size() : last;
  std::size_t kept = 0;
  for (std::size_t i = start; i < baseEnd && kept < 6; ++i)
    if (host[i] != '.' && host[i] != ' ') {
      AppendChar(parts.Base, TailChar(UpperCaseChar(host[i])));
      ++kept;
    }
  kept = 0;
  if (last != std::string_view::npos)
    for (std::size_t i = last + 1; i < host.size() && kept < 3; ++i)
      if (host[i] != ' ') {
        AppendChar(parts.Ext, TailChar(UpperCaseChar(host[i])));
        ++kept;
      }
  return parts;
}

// BASE~N.EXT, the base cut so that the name stays within 8 characters.
void TailName(const TailParts& parts, std::uint32_t number, char (&name)[NameSize]) {
  char digits[8] = {};
  std::size_t count = 0;
  for (std::uint32_t n = number; n > 0 || count == 0; n /= 10) ++count;
  for (std::size_t i = count, n = number; i > 0; --i, n /= 10) digits[i - 1] = static_cast<char>('0' + n % 10);
  std::size_t keep = 7 - count;
  if (keep > 6) keep = 6;
  name[0] = '\0';
  AppendText(name, sizeof name, parts.Base, keep);
  AppendChar(name, '~');
  AppendText(name, digits);
  if (parts.Ext[0] != '\0') {
    AppendChar(name, '.');
    AppendText(name, parts.Ext);
  }
}

struct MapNames final : GivenNames {
  explicit MapNames(ShortNameMap& map) : Map(map) {}
  bool Has(std::string_view name) const override { return Map.count(std::string(name)) != 0; }
  bool Give(std::string_view name, std::uint32_t entry) override {
    return Map.emplace(std::string(name), entry).second;
  }
  ShortNameMap& Map;
};

}  // namespace

void AssignShortNames(const std::string_view* hostNames, std::size_t count,
                      std::uint32_t firstEntry, GivenNames& given, ShortName* out) {
  // Legal names first: each keeps its form unless an earlier entry has it.
  // Once they are given, tails keep clear of every legal name of the batch,
  // also of those that come later in the order.
  std::vector<bool> named(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    char form[NameSize];
    named[i] = PlainForm(hostNames[i], form) &&
               given.Give(std::string_view(form, TextLength(form)),
                          firstEntry + static_cast<std::uint32_t>(i));
    if (named[i]) CopyText(out[i].Text, form);
    else out[i].Text[0] = '\0';
  }
  // Per base and extension, the number to try next: the numbers below it are
  // taken, and taken names are never given back.
  std::unordered_map<std::string, std::uint32_t> nextNumber;
  for (std::size_t i = 0; i < count; ++i) {
    if (named[i]) continue;
    TailParts parts = TailOf(hostNames[i]);
    char key[12];
    JoinText(key, parts.Base, '.', parts.Ext);
    std::uint32_t& number = nextNumber[key];
    if (number == 0) number = 1;
    for (; number <= LastTailNumber; ++number) {
      char candidate[NameSize];
      TailName(parts, number, candidate);
      std::string_view text(candidate, TextLength(candidate));
      if (!given.Has(text)) {
        CopyText(out[i].Text, candidate);
        given.Give(text, firstEntry + static_cast<std::uint32_t>(i));
        ++number;
        break;
      }
    }
  }
}

void AssignShortNames(const std::vector<std::string>& hostNames, std::uint32_t firstEntry,
                      ShortNameMap& given, std::vector<ShortName>& out) {
  given.reserve(given.size() + hostNames.size());
  std::vector<std::string_view> views(hostNames.begin(), hostNames.end());
  std::size_t first = out.size();
  out.resize(first + hostNames.size());
  MapNames names(given);
  AssignShortNames(views.data(), views.size(), firstEntry, names, out.data() + first);
}

}  // namespace kolv
