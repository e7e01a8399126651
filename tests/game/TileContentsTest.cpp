#include "game/TileContents.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/Random.h"

namespace {

using Bury = TileContents::Bury;

TEST(TileContentsTest, BuryThresholds) {
  struct Case {
    int a;
    int garbage;
    Bury bury;
  };
  const Case cases[] = {
      {30, 30, Bury::GARBAGE}, {1, 30, Bury::GARBAGE}, {31, 30, Bury::NOTHING}, {55, 30, Bury::NOTHING},
      {56, 30, Bury::ITEM},    {100, 30, Bury::ITEM},  {110, 30, Bury::ITEM},
      // A threshold above 55 cannot take draws that already make an item.
      {55, 80, Bury::GARBAGE}, {56, 80, Bury::ITEM},
      // With luck the draw starts at 11, so a threshold of 10 makes no garbage at all.
      {11, 10, Bury::NOTHING},
  };
  for (const Case& c : cases) EXPECT_EQ(TileContents::ChooseBury(c.a, c.garbage), c.bury) << c.a << "/" << c.garbage;
}

TEST(TileContentsTest, RareChanceWithAndWithoutLuck) {
  for (int b = 1; b <= 100; ++b) {
    EXPECT_EQ(TileContents::IsRare(b, false, 10), b <= 10) << b;
    EXPECT_EQ(TileContents::IsRare(b, true, 10), b <= 30) << b;
  }
}

TEST(TileContentsTest, ListDrawNeverTakesTheLastEntry) {
  engine::Random::Seed(7);
  EXPECT_EQ(TileContents::DrawListIndex({}), -1);
  EXPECT_EQ(TileContents::DrawListIndex({1001}), 0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(TileContents::DrawListIndex({1001, 1002}), 0);
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) seen.insert(TileContents::DrawListIndex({1001, 1002, 1003, 1004}));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

}  // namespace
