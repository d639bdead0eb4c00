#include "platform/linux/files/trash_names.h"

namespace kolv {
namespace {

constexpr std::size_t InfoSuffixBytes = sizeof ".trashinfo" - 1;
// Past this step no number is tried: the trash holds more of one name than a
// run could ever fill.
constexpr std::uint64_t LastStep = std::uint64_t{1} << 40;

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string CutToFit(const std::string& name, std::size_t suffix) {
  if (name.size() + suffix <= MostNameBytes) return name;
  std::size_t keep = suffix >= MostNameBytes ? 0 : MostNameBytes - suffix;
  // A character is never split: the cut steps back over continuation bytes.
  while (keep > 0 && IsContinuationByte(name[keep])) --keep;
  return name.substr(0, keep);
}

std::string FreeNames::First(const std::string& name) {
  name_ = name;
  auto last = last_.find(name);
  base_ = last == last_.end() ? 0 : last->second;
  step_ = last == last_.end() ? 0 : 1;
  number_ = base_ + step_;
  return Candidate();
}

bool FreeNames::Next(std::string& candidate) {
  step_ = step_ == 0 ? 1 : step_ * 2;
  if (step_ > LastStep) return false;
  number_ = base_ + step_;
  candidate = Candidate();
  return true;
}

void FreeNames::Took() { last_[name_] = number_; }

std::string FreeNames::Candidate() const {
  if (number_ == 0) return CutToFit(name_, InfoSuffixBytes);
  const std::string suffix = '_' + std::to_string(number_);
  return CutToFit(name_, suffix.size() + InfoSuffixBytes) + suffix;
}

}  // namespace kolv
