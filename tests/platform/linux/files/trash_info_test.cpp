// A trashed file's info as the trash's readers parse it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/linux/files/trash_info.h"
#include "platform/linux/files/trash_finder.h"

namespace kolv {
namespace {

// Compares the text of a trash info and the lookup of mount points with fixed strings. Paths go in
// as raw bytes and come out percent-encoded, and dates follow the TZ in force, which TimeZone
// swaps for a scope. Mounts are looked up by id in a mountinfo text held in the test, so no real
// mount is needed.
TEST(TrashInfo, PathBytesOutsideTheSafeSetArePercentEncoded) {
  struct Case {
    std::string bytes, encoded;
  } cases[] = {
      {"/home/ann/a-b_c.d~/E9", "/home/ann/a-b_c.d~/E9"},
      {"/a b", "/a%20b"},
      {"/100%", "/100%25"},
      {"/it's", "/it%27s"},
      {"/new\nline", "/new%0Aline"},
      {"/na\xEFve", "/na%EFve"},
      {std::string("/\xFF\x01", 3), "/%FF%01"},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentEncoded(c.bytes), c.encoded) << c.bytes;
}

class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    // Copied, since the setenv below may change or free what getenv points to.
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
  }
  ~TimeZone() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    // Makes the C library read the restored TZ, so later tests do not keep this zone.
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Local time, the TZ of the moment included: Kiritimati is 14 hours ahead.
TEST(TrashInfo, TheDeletionDateIsLocalTime) {
  const std::time_t when = 1700000000;  // 2023-11-14T22:13:20Z
  {
    TimeZone zone("UTC");
    EXPECT_EQ(DeletionDate(when), "2023-11-14T22:13:20");
  }
  TimeZone zone("Pacific/Kiritimati");
  // 22:13:20 plus 14 hours is 36:13:20, which is 12:13:20 on the next day.
  EXPECT_EQ(DeletionDate(when), "2023-11-15T12:13:20");
  EXPECT_EQ(TrashInfoText("/a b", when), "[Trash Info]\nPath=/a%20b\nDeletionDate=2023-11-15T12:13:20\n");
}

TEST(TrashInfo, MountPointsAreReadFromMountinfoWithTheirEscapes) {
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "31 22 0:40 / /mnt/my\\040disk rw - tmpfs tmpfs rw\n"
      "35 22 8:1 /srv/data /mnt/bound rw - ext4 /dev/sda1 rw\n"
      "36 22 0:41 /a\\134 /mnt/end\\040 rw - tmpfs tmpfs rw\n";
  std::string point, root;
  ASSERT_TRUE(MountOf(mountinfo, 31, point, root));
  // The fifth field is the mount point and the fourth its root; octal 040 is a space.
  EXPECT_EQ(point, "/mnt/my disk");
  EXPECT_EQ(root, "/");
  ASSERT_TRUE(MountOf(mountinfo, 35, point, root));
  EXPECT_EQ(root, "/srv/data");
  // An escape that ends its field.
  ASSERT_TRUE(MountOf(mountinfo, 36, point, root));
  EXPECT_EQ(point, "/mnt/end ");
  EXPECT_EQ(root, "/a\\");
  // An id has to match whole: 3 merely begins 31, 35 and 36, and 2 merely begins 22.
  EXPECT_FALSE(MountOf(mountinfo, 3, point, root));
  EXPECT_FALSE(MountOf(mountinfo, 2, point, root));
}

}  // namespace
}  // namespace kolv
