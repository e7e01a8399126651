/*
 * Checks the lookup tables that turn a depth into row settings, particle settings, an outline
 * colour and a probability row. Cases sit on both sides of the band edges, since an edge off by
 * one is the likeliest slip when a table changes.
 */
#include "game/DepthBands.h"

#include <gtest/gtest.h>

namespace {

TEST(DepthBandsTest, RowTableFirstMatchWins) {
  struct Case {
    int row;
    DepthBands::RowSpec expected;
  };
  // Rows 15, 30, 50, 80 and 100 have their own entry, which must be matched before the band around
  // them: 79 and 81 give {9, 12, 1}, but 80 gives {18, 20, 2}.
  const Case cases[] = {
      {0, {4, 7, 1}},     {14, {4, 7, 1}},    {15, {18, 20, 2}},  {16, {8, 9, 1}},    {29, {8, 9, 1}},
      {30, {18, 20, 2}},  {31, {15, 18, 1}},  {49, {15, 18, 1}},  {50, {18, 20, 2}},  {51, {9, 12, 1}},
      {79, {9, 12, 1}},   {80, {18, 20, 2}},  {81, {9, 12, 1}},   {99, {9, 12, 1}},   {100, {18, 20, 2}},
      {101, {12, 15, 1}}, {500, {12, 15, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(DepthBands::RowFor(c.row), c.expected) << "row " << c.row;
}

TEST(DepthBandsTest, ParticleTableFirstMatchWins) {
  struct Case {
    int y;
    int material;
    const char* stone;
  };
  // Here the single rows come just after a band edge: 16, 31, 51 and 81 give material 1, and the
  // next band starts one row later.
  const Case cases[] = {
      {0, 0, "stone_particle_1"},   {15, 0, "stone_particle_1"},  {16, 1, "stone_particle_0"},
      {17, 2, "stone_particle_2"},  {30, 2, "stone_particle_2"},  {31, 1, "stone_particle_0"},
      {32, 3, "stone_particle_3"},  {50, 3, "stone_particle_3"},  {51, 1, "stone_particle_0"},
      {80, 4, "stone_particle_4"},  {81, 1, "stone_particle_0"},  {100, 4, "stone_particle_4"},
      {101, 5, "stone_particle_5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DepthBands::ParticleFor(c.y), (DepthBands::ParticleSpec{c.material, c.stone})) << "y " << c.y;
  }
}

TEST(DepthBandsTest, OutlineColourBands) {
  // Upper edges are inclusive: 15 is still colour 1, and 16 is the first of colour 2.
  const std::pair<int, int> cases[] = {{1, 1}, {15, 1}, {16, 2}, {30, 2}, {31, 3}, {50, 3}, {51, 4}, {100, 4}, {101, 5}};
  for (auto [index, colour] : cases) EXPECT_EQ(DepthBands::OutlineColorIndex(index), colour) << index;
}

TEST(DepthBandsTest, ProbabilityIndexCapsAtLastRow) {
  // Ten probability rows: rows 0..8 (current_index 1..9 once counted) keep theirs, deeper rows get 9.
  for (int counted = 1; counted <= 9; ++counted) EXPECT_EQ(DepthBands::ProbabilityIndex(counted, 10), counted);
  for (int counted = 10; counted <= 40; ++counted) EXPECT_EQ(DepthBands::ProbabilityIndex(counted, 10), 9);
  // An empty table gives 0 rather than the -1 that a plain cap at count minus one would yield.
  EXPECT_EQ(DepthBands::ProbabilityIndex(5, 0), 0);
}

}  // namespace
