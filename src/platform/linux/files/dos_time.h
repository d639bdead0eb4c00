#pragma once
// DOS date and time of host time stamps, worked out per local day: the stamps
// of one tree mostly fall on a few days.

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace kolv {

class DosTimes {
 public:
  // Within what DOS can show: 1980-01-01 00:00:00 for anything before, the
  // last second of 2107 for anything after.
  void Stamp(const struct timespec& stamp, std::uint16_t& time, std::uint16_t& date);

 private:
  // A local day whose offset from UTC is the same from its first second to
  // its last: a time stamp on it is worked out without the time zone.
  struct Day {
    std::time_t Start;
    std::uint16_t Date;
  };
  static constexpr std::size_t Days = 8;
  Day days_[Days] = {};
  std::size_t used_ = 0;
  std::size_t next_ = 0;
};

}  // namespace kolv
