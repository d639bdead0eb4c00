#include "platform/storage.h"

#include <gtest/gtest.h>

#include <cstdint>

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
  void* merged = AllocBlock(64);  // 32 + header + 32 fits where a and b were
  EXPECT_EQ(Address(merged), aAt);
  (void)guard;
}

TEST_F(StorageTest, TheCapacityHoldsAndNoMore) {
  // 4096 bytes: 16 blocks of 240 bytes each with a 16-byte header.
  for (int i = 0; i < 16; ++i) AllocBlock(240);
  EXPECT_EQ(StorageInUse(), 16u * 240u);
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
  EXPECT_EQ(run.output, c.report);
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
