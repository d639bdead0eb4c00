// The names a trash's entries take: cut to fit at a character boundary, and
// numbered where taken without trying every number of an old trash.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/linux/files/trash_names.h"

namespace kolv {
namespace {

// The names tried for `name` until one not in `taken`, which is then taken.
std::string TakeFree(FreeNames& names, const std::string& name, std::set<std::string>& taken, int& tries) {
  std::string candidate = names.First(name);
  tries = 1;
  while (taken.count(candidate) != 0) {
    EXPECT_TRUE(names.Next(candidate));
    ++tries;
  }
  names.Took();
  taken.insert(candidate);
  return candidate;
}

TEST(TrashNames, ATakenNameMovesToTheNextNumbers) {
  FreeNames names;
  std::set<std::string> taken{"a.bak"};
  int tries = 0;
  EXPECT_EQ(TakeFree(names, "a.bak", taken, tries), "a.bak_1");
  EXPECT_EQ(TakeFree(names, "a.bak", taken, tries), "a.bak_2");
  EXPECT_EQ(tries, 1);  // the last number remembered: no try of the taken ones
  EXPECT_EQ(TakeFree(names, "other", taken, tries), "other");
}

// An old trash with hundreds of one name: each file costs a few tries, and
// every name given is a new one.
TEST(TrashNames, AnOldTrashCostsAFewTriesAFile) {
  std::set<std::string> taken{"x.bak"};
  for (int n = 1; n < 300; ++n) taken.insert("x.bak_" + std::to_string(n));
  FreeNames names;
  int most = 0;
  for (int file = 0; file < 300; ++file) {
    int tries = 0;
    const std::size_t before = taken.size();
    TakeFree(names, "x.bak", taken, tries);
    EXPECT_EQ(taken.size(), before + 1);
    most = std::max(most, tries);
  }
  EXPECT_LE(most, 12);
}

TEST(TrashNames, NamesAreCutAtACharacterBoundaryToFitWithTheirInfo) {
  // 'é' is two bytes: a cut through one steps back before it.
  const std::string long2 = std::string(244, 'a') + "\xC3\xA9" + "zz";
  FreeNames names;
  const std::string first = names.First(long2);
  EXPECT_LE(first.size() + 10, MostNameBytes);
  EXPECT_EQ(first, std::string(244, 'a'));
  std::string next = first;
  ASSERT_TRUE(names.Next(next));
  EXPECT_EQ(next, std::string(243, 'a') + "_1");
  EXPECT_LE(next.size() + 10, MostNameBytes);
  const std::string fits = std::string(245, 'b');
  EXPECT_EQ(names.First(fits), fits);
  EXPECT_EQ(CutToFit(fits, 11), std::string(244, 'b'));
}

// Never a loop: the tries end even where every name is taken.
TEST(TrashNames, TriesEnd) {
  FreeNames names;
  std::string candidate = names.First("a");
  int tries = 1;
  while (names.Next(candidate)) ++tries;
  EXPECT_LT(tries, 64);
}

}  // namespace
}  // namespace kolv
