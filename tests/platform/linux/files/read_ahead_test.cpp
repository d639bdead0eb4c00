// The read-ahead pool: its size from the cores, its growth after the walk
// waited with every thread busy, its cap, and a fixed size that stays; a
// grown pool that still hands over the directories it read; and the second
// window of a walk that overtook a full one.

#include "platform/linux/files/read_ahead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace kolv {
namespace {

using std::chrono::microseconds;

struct PoolCase {
  int cores;
  int fixed;  // -1: adaptive
  int start;
  int most;
};

void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.cores << " cores, fixed " << c.fixed; }

class PoolSizeTest : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolSizeTest, StartsAndEndsWhereTheCoresSay) {
  const PoolCase& c = GetParam();
  PoolSize size = PoolSizeFor(c.cores, c.fixed);
  EXPECT_EQ(size.Start, c.start);
  EXPECT_EQ(size.Most, c.most);
}

INSTANTIATE_TEST_SUITE_P(Cores, PoolSizeTest,
                         ::testing::Values(PoolCase{1, -1, 0, 0}, PoolCase{2, -1, 1, 1}, PoolCase{4, -1, 3, 3},
                                           PoolCase{5, -1, 4, 4}, PoolCase{9, -1, 8, 8},
                                           PoolCase{12, -1, 8, 11}, PoolCase{17, -1, 8, 16},
                                           PoolCase{64, -1, 8, 16},
                                           PoolCase{64, 0, 0, 0}, PoolCase{2, 8, 8, 8},
                                           PoolCase{64, 16, 16, 16}, PoolCase{64, 40, 16, 16}));

const microseconds Long = GrowAfterWait + microseconds(1);

TEST(ReadAheadPool, GrowsByOneOnlyAfterALongWaitWithEveryThreadBusy) {
  ReadAhead pool(PoolSizeFor(12, -1));
  EXPECT_EQ(pool.Threads(), 8);
  pool.Waited(GrowAfterWait, true);
  EXPECT_EQ(pool.Threads(), 8);
  pool.Waited(Long, false);
  EXPECT_EQ(pool.Threads(), 8);
  pool.Waited(Long, true);
  EXPECT_EQ(pool.Threads(), 9);
  pool.Waited(Long, true);
  pool.Waited(Long, true);
  EXPECT_EQ(pool.Threads(), 11);
  pool.Waited(Long, true);
  EXPECT_EQ(pool.Threads(), 11);  // the cap: one fewer than the cores
  pool.Waited(Long, false);
  EXPECT_EQ(pool.Threads(), 11);  // and never fewer
}

// A pool made for tests grows on a wait however short, still only with
// every thread busy and up to its most.
TEST(ReadAheadPool, APoolWhoseEveryWaitCountsAsLongGrowsOnAShortOne) {
  ReadAhead pool(PoolSize{1, 3, true});
  pool.Waited(microseconds(1), false);
  EXPECT_EQ(pool.Threads(), 1);
  pool.Waited(microseconds(1), true);
  EXPECT_EQ(pool.Threads(), 2);
  for (int i = 0; i < 4; ++i) pool.Waited(std::chrono::nanoseconds(1), true);
  EXPECT_EQ(pool.Threads(), 3);
}

TEST(ReadAheadPool, AFixedNumberStaysWhateverTheWaits) {
  for (int fixed : {0, 1, 3, 16}) {
    ReadAhead pool(PoolSizeFor(64, fixed));
    for (int i = 0; i < 20; ++i) pool.Waited(Long, true);
    EXPECT_EQ(pool.Threads(), fixed);
  }
}

// Jobs for the directories d0..dN-1 of the tree's root, as entries of a
// parent table numbered 1.
std::vector<AheadJob> JobsFor(const TempTree& tree, int count) {
  struct stat root;
  EXPECT_EQ(stat(tree.Root().c_str(), &root), 0);
  std::vector<AheadJob> jobs;
  for (int i = 0; i < count; ++i) {
    auto entry = static_cast<std::uint32_t>(i);
    AheadJob job{1, entry, tree.Path('d' + std::to_string(i)), root.st_dev, 0, false, 8, {entry}, {}, NoFiles};
    jobs.push_back(job);
  }
  return jobs;
}

TEST(ReadAheadPool, AGrownPoolHandsOverTheDirectoriesItRead) {
  TempTree tree;
  constexpr int Count = 60;
  for (int i = 0; i < Count; ++i) tree.AddFile('d' + std::to_string(i) + "/f" + std::to_string(i));
  ReadAhead pool(PoolSizeFor(17, -1));
  pool.Schedule(JobsFor(tree, Count));
  for (int i = 0; i < 12; ++i) pool.Waited(Long, true);
  EXPECT_EQ(pool.Threads(), 16);
  for (int i = 0; i < Count; ++i) {
    AheadTable taken{};
    if (!pool.Take(1, static_cast<std::uint32_t>(i), taken)) continue;  // not begun: the walk reads it
    struct stat directory;
    ASSERT_EQ(stat(tree.Path('d' + std::to_string(i)).c_str(), &directory), 0);
    EXPECT_EQ(taken.Directory.stx_ino, directory.st_ino) << i;
    ASSERT_EQ(taken.Table->Entries.size(), 1U) << i;
  }
  pool.Stop();
  EXPECT_FALSE(pool.Enabled());
}

// A walk that comes to a directory no thread has begun while the window is
// full reads that one itself, and the threads go on reading a second
// window's worth, but no further.
TEST(ReadAheadPool, AWalkThatOvertakesAFullWindowGetsASecondOne) {
  TempTree tree;
  constexpr auto Window = static_cast<int>(ReadAheadWindow);
  constexpr int Count = 2 * Window + 16;
  for (int i = 0; i < Count; ++i) tree.AddDirectory("d" + std::to_string(i));
  ReadAhead pool(PoolSizeFor(3, -1));
  pool.Schedule(JobsFor(tree, Count));
  pool.WaitUntilRead();
  const std::uint32_t overtaken = Window + 40;
  AheadTable taken{};
  EXPECT_FALSE(pool.Take(1, overtaken, taken)) << "not begun: the walk reads it";
  pool.WaitUntilRead();
  const std::uint32_t beyond = 2 * Window + 8;
  EXPECT_FALSE(pool.Take(1, beyond, taken)) << "read past the second window";
  for (std::uint32_t i = Window; i < 2 * Window - 1; ++i) {
    if (i == overtaken) continue;
    taken = AheadTable{};
    EXPECT_TRUE(pool.Take(1, i, taken)) << i;
  }
  pool.Stop();
}

}  // namespace
}  // namespace kolv
