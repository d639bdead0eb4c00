/*
 * Packs host time stamps into DOS local dates and times, calling localtime_r only when no
 * remembered day covers the stamp. Stamp searches the kept days first; a miss is converted in
 * full, and IsWholeDay then helps decide whether its day is kept. Stamps outside the DOS years are
 * clamped and not kept.
 */
#include "platform/linux/files/dos_time.h"

namespace kolv {
namespace {

// Dividing the seconds since the start gives the clock time only on a day of 86400 seconds with
// one offset; a day when the clocks change fails here.
bool IsWholeDay(std::time_t start, const struct tm& local) {
  std::time_t end = start + 86399;
  struct tm first {};
  struct tm last {};
  return localtime_r(&start, &first) != nullptr && localtime_r(&end, &last) != nullptr &&
         first.tm_gmtoff == local.tm_gmtoff && last.tm_gmtoff == local.tm_gmtoff &&
         first.tm_hour == 0 && first.tm_min == 0 && first.tm_sec == 0 && last.tm_hour == 23 &&
         last.tm_min == 59 && last.tm_sec == 59 && first.tm_mday == local.tm_mday &&
         last.tm_mday == local.tm_mday;
}

std::uint16_t DosTime(long hour, long minute, long second) {
  // Seconds are stored halved: 13:45:31 packs as 13, 45 and 15, which reads back as 13:45:30.
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

}  // namespace

void DosTimes::Stamp(const struct timespec& stamp, std::uint16_t& time, std::uint16_t& date) {
  std::time_t seconds = stamp.tv_sec;
  for (std::size_t i = 0; i < used_; ++i) {
    const Day& day = days_[i];
    if (seconds >= day.Start && seconds - day.Start < 86400) {
      long in = static_cast<long>(seconds - day.Start);
      time = DosTime(in / 3600, in / 60 % 60, in % 60);
      date = day.Date;
      return;
    }
  }
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  if (local.tm_year > 207) {
    time = (23 << 11) | (59 << 5) | 29;
    date = (127 << 9) | (12 << 5) | 31;
    return;
  }
  time = DosTime(local.tm_hour, local.tm_min, local.tm_sec);
  date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                    local.tm_mday);
  std::time_t start = seconds - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  if (local.tm_sec < 60 && IsWholeDay(start, local)) {
    // Once all the places are used, the day kept longest is overwritten.
    days_[next_] = Day{start, date};
    next_ = (next_ + 1) % Days;
    if (used_ < Days) ++used_;
  }
}

}  // namespace kolv
