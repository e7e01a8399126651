/*
 * Checks the driller's arithmetic on plain values: bonuses, sprint length, revival, top-ups, blast
 * targets, luck and the weight text. Fractions are cut off, not rounded.
 */
#include "game/DrillerRules.h"

#include <gtest/gtest.h>

namespace {

using Load = DrillerRules::Load;
using Pebblekit::Coordinates;

TEST(DrillerRulesTest, StartBonusUsesOneDrawForBoth) {
  // A draw of 3 adds three tenths to both of the first two values: 100 becomes 130 and 20 becomes
  // 26.
  EXPECT_EQ(DrillerRules::StartBonus({100, 20, 0}, 3), (Load{130, 26, 0}));
  EXPECT_EQ(DrillerRules::StartBonus({100, 20, 0}, 8), (Load{180, 36, 0}));
  EXPECT_EQ(DrillerRules::StartBonus({15, 9, 0}, 5), (Load{22, 13, 0}));  // 7.5 and 4.5 truncate
}

TEST(DrillerRulesTest, SprintAndReviveArithmetic) {
  // Two thirds, truncated: 20 gives 13 and 1 gives 0.
  EXPECT_EQ(DrillerRules::HalfLength(20), 13);
  EXPECT_EQ(DrillerRules::HalfLength(50), 33);
  EXPECT_EQ(DrillerRules::HalfLength(1), 0);
  EXPECT_EQ(DrillerRules::Revive(40, 15), (Load{20, 7, 15}));
  EXPECT_EQ(DrillerRules::Revive(1, 1), (Load{0, 0, 1}));
}

TEST(DrillerRulesTest, RushTopUp) {
  // The first two values rise to at least 10, and the third grows by what the second lacked: 10 -
  // 3 = 7, so 30 becomes 37.
  EXPECT_EQ(DrillerRules::RushTopUp({5, 3, 30}), (Load{10, 10, 37}));
  EXPECT_EQ(DrillerRules::RushTopUp({9, 9, 9}), (Load{10, 10, 10}));
  EXPECT_EQ(DrillerRules::RushTopUp({10, 10, 40}), (Load{10, 10, 40}));
  EXPECT_EQ(DrillerRules::RushTopUp({25, 12, 40}), (Load{25, 12, 40}));
}

TEST(DrillerRulesTest, BlastTargets) {
  struct Case {
    int dir;
    Coordinates at;
    int r;
    int field;
    Coordinates target;
  };
  // For dir 1 in the middle column, r of 16 goes right and 15 left. At x = 1 with field 1 the
  // right side is out of reach, so the target turns back to 0.
  const Case cases[] = {
      {1, {0, 4}, 16, 1, {1, 4}},   {1, {0, 4}, 15, 1, {-1, 4}}, {1, {1, 4}, 30, 1, {0, 4}},
      {1, {1, 4}, 30, 2, {2, 4}},   {3, {1, 4}, 5, 1, {1, 3}},   {3, {1, 4}, 5, 2, {2, 4}},
      {3, {0, 4}, 5, 2, {0, 3}},    {2, {-1, 4}, 5, 1, {-1, 3}}, {2, {-1, 4}, 5, 2, {-2, 4}},
  };
  for (const Case& c : cases) {
    const Coordinates t = DrillerRules::BlastTarget(c.dir, c.at, c.r, c.field);
    EXPECT_EQ(t, c.target) << "dir " << c.dir << " at " << c.at.x << "," << c.at.y << " r " << c.r;
  }
}

TEST(DrillerRulesTest, LuckAndTexts) {
  EXPECT_TRUE(DrillerRules::MakesLucky(10, 7));
  EXPECT_FALSE(DrillerRules::MakesLucky(9, 7));
  EXPECT_FALSE(DrillerRules::MakesLucky(10, 8));
  // Shows what is left, 15 - 12 = 3, over the total.
  EXPECT_EQ(DrillerRules::WeightText(12, 15), "3/15");
}

}  // namespace
