#include "platform/storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/in_process.h"

namespace kolv {
namespace {

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override { StartTestPlatform(4096); }
};

std::uintptr_t Address(void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST_F(StorageTest, SizesAreRoundedUpToSixteenBytes) {
  struct Case {
    std::size_t size;
    std::size_t rounded;
  };
  for (Case c : {Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{43, 48}, Case{255 + 8, 272}}) {
    StartTestPlatform(4096);
    void* block = AllocBlock(c.size);
    EXPECT_EQ(StorageInUse(), c.rounded) << c.size;
    EXPECT_EQ(Address(block) % 16, 0u);
    FreeBlock(block, c.size);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(StorageInUse(), 0u);
  }
}

TEST_F(StorageTest, TheLowestFreeBlockThatFitsIsUsed) {
  void* a = AllocBlock(64);
  void* b = AllocBlock(16);
  void* c = AllocBlock(64);
  void* d = AllocBlock(16);
  std::uintptr_t aAt = Address(a), cAt = Address(c);
  FreeBlock(c, 64);
  FreeBlock(a, 64);
  // Both holes fit 32 bytes: the lower one is taken, then the higher.
  void* first = AllocBlock(32);
  EXPECT_EQ(Address(first), aAt);
  void* second = AllocBlock(48);
  EXPECT_EQ(Address(second), cAt);
  // A block larger than both holes goes above everything.
  void* big = AllocBlock(128);
  EXPECT_GT(Address(big), Address(d));
  (void)b;
}

TEST_F(StorageTest, ReleasedNeighboursMergeIntoOneBlock) {
  void* a = AllocBlock(32);
  void* b = AllocBlock(32);
  void* guard = AllocBlock(16);
  std::uintptr_t aAt = Address(a);
  FreeBlock(a, 32);
  FreeBlock(b, 32);
  void* merged = AllocBlock(64);  // 32 + 32 fits where a and b were
  EXPECT_EQ(Address(merged), aAt);
  (void)guard;
}

// Where each block of a sequence lands, in the free spans the releases
// before it left. Every allocation is checked against the offset it must
// take from the pool's first block; the pool is 4096 bytes, the marks take
// 64 of them, and the blocks stand side by side.
struct PoolStep {
  int alloc;    // bytes to allocate, or 0 for a release
  int block;    // the block of the sequence, by its index, that is released or taken
  int offset;   // for an allocation: where its block must stand from the first one's
};

struct PoolCase {
  const char* name;
  std::vector<PoolStep> steps;
};

void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

class PoolPlacement : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolPlacement, EachBlockLandsInTheLowestSpanThatFits) {
  StartTestPlatform(4096);
  std::vector<void*> blocks(8, nullptr);
  std::vector<std::size_t> sizes(8, 0);
  std::uintptr_t base = 0;
  // Inside the seam: a fault of the pool that runs out of room is a report,
  // not the end of the test binary.
  CapturedRun run = RunUnwindingCaptured([&] {
    for (const PoolStep& step : GetParam().steps) {
      if (step.alloc == 0) {
        FreeBlock(blocks[step.block], sizes[step.block]);
        continue;
      }
      blocks[step.block] = AllocBlock(static_cast<std::size_t>(step.alloc));
      sizes[step.block] = static_cast<std::size_t>(step.alloc);
      if (base == 0) base = Address(blocks[step.block]);
      EXPECT_EQ(Address(blocks[step.block]) - base, static_cast<std::uintptr_t>(step.offset))
          << "block " << step.block << " of " << step.alloc << " bytes";
    }
  });
  EXPECT_EQ(run.exitCode, -1) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Spans, PoolPlacement,
    ::testing::Values(
        // A span of exactly the size needed is taken whole.
        PoolCase{"exact_fit",
                 {{64, 0, 0}, {16, 1, 64}, {64, 2, 80}, {16, 3, 144},
                  {0, 2, 0}, {64, 4, 80}, {16, 5, 160}}},
        // A block released below a free span merges with it: together they
        // hold a block neither could alone.
        PoolCase{"merge_with_the_next_span",
                 {{32, 0, 0}, {32, 1, 32}, {16, 2, 64},
                  {0, 1, 0}, {0, 0, 0}, {64, 3, 0}}},
        // What a split span has left over is a span of its own, taken by the
        // next block that fits it; once it is used up the next goes above.
        PoolCase{"remainder_of_a_split",
                 {{96, 0, 0}, {16, 1, 96}, {0, 0, 0},
                  {16, 2, 0}, {48, 3, 16}, {32, 4, 64}, {16, 5, 112}}},
        // The block at the top goes back to the untouched pool: a block
        // larger than it then fits there, where the pool would otherwise
        // have had no room.
        PoolCase{"release_of_the_top_block",
                 {{2000, 0, 0}, {1000, 1, 2000}, {0, 1, 0}, {2000, 2, 2000}}}),
    [](const auto& info) { return std::string(info.param.name); });

// 4096 bytes: 64 of them the marks of the 256 granules, the other 4032 the
// blocks, 18 of 224 bytes each; no byte more.
TEST(StorageCapacity, TheBlocksFillWhatTheMarksLeaveAndNoMore) {
  int made = 0;
  CapturedRun run = RunUnwindingCaptured([&made] {
    StartTestPlatform(4096);
    for (; made < 18; ++made) AllocBlock(224);
    EXPECT_EQ(StorageInUse(), 18u * 224u);
    AllocBlock(1);
    ++made;
  });
  EXPECT_EQ(made, 18);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Storage, Fatal error : Heap overflow\n");
}

// A block's 32-bit reference names it again, wherever it stands; nil both
// ways.
TEST_F(StorageTest, AReferenceNamesItsBlock) {
  EXPECT_EQ(RefOf(nullptr), NoBlock);
  EXPECT_EQ(BlockAt(NoBlock), nullptr);
  std::vector<void*> blocks;
  for (std::size_t size : {1, 48, 100, 16, 1000}) blocks.push_back(AllocBlock(size));
  std::vector<BlockRef> refs;
  for (void* block : blocks) refs.push_back(RefOf(block));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_NE(refs[i], NoBlock);
    EXPECT_EQ(BlockAt(refs[i]), blocks[i]) << i;
  }
}

struct FatalCase {
  const char* name;
  void (*body)();
  const char* report;
};

void Overflow() {
  StartTestPlatform(4096);
  for (;;) AllocBlock(1000);
}

void DisposeForeign() {
  StartTestPlatform(4096);
  static std::uint64_t foreign[4];
  void* block = &foreign[2];
  FreeBlock(block, 16);
}

void DisposeNil() {
  StartTestPlatform(4096);
  void* block = nullptr;
  FreeBlock(block, 16);
}

void DisposeInside() {
  StartTestPlatform(4096);
  void* block = AllocBlock(64);
  void* inside = static_cast<char*>(block) + 32;
  FreeBlock(inside, 16);
}

void DisposeWrongSize() {
  StartTestPlatform(4096);
  void* block = AllocBlock(64);
  FreeBlock(block, 16);
}

void DisposeTwice() {
  StartTestPlatform(4096);
  void* block = AllocBlock(64);
  void* guard = AllocBlock(16);
  void* copy = block;
  FreeBlock(block, 64);
  FreeBlock(copy, 64);
  (void)guard;
}

void DisposeTwiceAtTheTop() {
  StartTestPlatform(4096);
  void* block = AllocBlock(64);
  void* copy = block;
  FreeBlock(block, 64);
  FreeBlock(copy, 64);
}

class StorageFatalTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(StorageFatalTest, ReportsAndEndsWithExitCodeOne) {
  const FatalCase& c = GetParam();
  CapturedRun run = RunUnwindingCaptured(c.body);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, std::string(c.report) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, StorageFatalTest,
    ::testing::Values(FatalCase{"Overflow", Overflow, "Storage, Fatal error : Heap overflow"},
                      FatalCase{"Foreign", DisposeForeign, "Storage, Fatal error : Invalid dispose"},
                      FatalCase{"Nil", DisposeNil, "Storage, Fatal error : Invalid dispose"},
                      FatalCase{"Inside", DisposeInside, "Storage, Fatal error : Invalid dispose"},
                      FatalCase{"WrongSize", DisposeWrongSize,
                                "Storage, Fatal error : Invalid dispose"},
                      FatalCase{"Twice", DisposeTwice, "Storage, Fatal error : Corrupt heap"},
                      FatalCase{"TwiceAtTop", DisposeTwiceAtTheTop,
                                "Storage, Fatal error : Corrupt heap"}),
    [](const auto& info) { return std::string(info.param.name); });

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the pool is poisoned outside the blocks handed out.
TEST(StoragePoisoning, AWritePastABlockOrAfterItsReleaseIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        StartTestPlatform(4096);
        char* block = static_cast<char*>(AllocBlock(16));
        block[16] = 'x';
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        StartTestPlatform(4096);
        void* block = AllocBlock(32);
        void* guard = AllocBlock(16);
        char* stale = static_cast<char*>(block);
        FreeBlock(block, 32);
        stale[0] = 'x';
        (void)guard;
      },
      "use-after-poison");
}
#endif

}  // namespace
}  // namespace kolv
