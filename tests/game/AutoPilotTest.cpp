#include "game/AutoPilot.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "engine/Random.h"

namespace {

// A small patch of ground: cells listed hold a tile, with an optional worth.
struct Patch {
  std::map<std::pair<int, int>, std::optional<int32_t>> cells;
  AutoPilot::Lookup lookup() const {
    return [this](int x, int y) {
      auto it = cells.find({x, y});
      if (it == cells.end()) return AutoPilot::Cell{};
      return AutoPilot::Cell{true, it->second};
    };
  }
};

TEST(AutoPilotTest, MeasureStopsAtGapsAndEmptyDownCells) {
  Patch p;
  p.cells = {{{-1, 3}, 5}, {{1, 3}, std::nullopt}, {{0, 4}, 2}, {{0, 5}, std::nullopt}, {{0, 6}, 9}};
  const auto s = AutoPilot::Measure(0, 3, 1, p.lookup());
  EXPECT_EQ(s.left, 5);
  EXPECT_EQ(s.right, 0);  // a tile without worth adds nothing but does not stop the side sum
  EXPECT_EQ(s.down, 2);   // the itemless tile at y 5 stops the down sum

  p.cells = {{{-1, 3}, 1}, {{-2, 3}, 4}, {{1, 3}, 3}, {{2, 3}, 6}};
  EXPECT_EQ(AutoPilot::Measure(0, 3, 1, p.lookup()).left, 1);  // reach 1: x = -2 is not counted
  const auto wide = AutoPilot::Measure(0, 3, 2, p.lookup());
  EXPECT_EQ(wide.left, 5);
  EXPECT_EQ(wide.right, 9);

  p.cells = {{{-2, 3}, 4}};  // a gap right beside the driller
  EXPECT_EQ(AutoPilot::Measure(0, 3, 2, p.lookup()).left, 0);
}

TEST(AutoPilotTest, ChoiceWithoutTies) {
  struct Case {
    AutoPilot::Sums sums;
    AutoPilot::Dir dir;
  };
  const Case cases[] = {
      {{0, 0, 0}, AutoPilot::DOWN},   {{0, 0, 50}, AutoPilot::DOWN},  {{5, 0, 0}, AutoPilot::LEFT},
      {{5, 0, 6}, AutoPilot::DOWN},   {{0, 5, 4}, AutoPilot::RIGHT},  {{0, 5, 9}, AutoPilot::DOWN},
      {{-3, -5, 0}, AutoPilot::DOWN}, {{-5, -3, 0}, AutoPilot::DOWN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutoPilot::Choose(c.sums), c.dir) << c.sums.left << "," << c.sums.right << "," << c.sums.down;
}

TEST(AutoPilotTest, TiesAreDrawnAndRightIsNeverDrawnFromEqualSides) {
  engine::Random::Seed(3);
  std::map<AutoPilot::Dir, int> equal_sides, equal_down;
  for (int i = 0; i < 2000; ++i) {
    ++equal_sides[AutoPilot::Choose({4, 4, 0})];
    ++equal_down[AutoPilot::Choose({0, 4, 4})];
  }
  EXPECT_EQ(equal_sides[AutoPilot::RIGHT], 0);
  EXPECT_NEAR(equal_sides[AutoPilot::LEFT], 1000, 120);
  EXPECT_NEAR(equal_down[AutoPilot::RIGHT], 1000, 120);
  EXPECT_EQ(equal_down[AutoPilot::LEFT], 0);
}

}  // namespace
