#pragma once
// The names a trash's entries take: the host name, or where that is taken the
// name followed by _N, each cut to fit with its ".trashinfo" in one name.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace kolv {

// The bytes of a name, its info's ".trashinfo" included, a file system takes.
constexpr std::size_t MostNameBytes = 255;

// `name` cut at a UTF-8 character boundary so that it and `suffix` bytes
// more fit in MostNameBytes; a name that fits is itself.
std::string CutToFit(const std::string& name, std::size_t suffix);

// The names one run tries for its files. Only a name taken moves to another
// number: a run remembers per name the last number it took, and where that
// one is taken too the next tries double (last + 1, + 2, + 4 ...), so an old
// trash holding hundreds of one name costs a few tries a file, never a loop.
class FreeNames {
 public:
  // Starts the tries for `name`: the first candidate.
  std::string First(const std::string& name);
  // The candidate just tried was taken: the next one; false past the last.
  bool Next(std::string& candidate);
  // The candidate just tried was taken by this file.
  void Took();

 private:
  std::string Candidate() const;

  std::unordered_map<std::string, std::uint64_t> last_;
  std::string name_;
  std::uint64_t base_ = 0;
  std::uint64_t step_ = 0;
  std::uint64_t number_ = 0;  // 0: the name itself
};

}  // namespace kolv
