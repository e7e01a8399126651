/*
 * Maps a depth to fixed table entries by ordered comparisons, where the first match wins.
 */
#include "game/DepthBands.h"

#include <algorithm>

DepthBands::RowSpec DepthBands::RowFor(int row) {
  // Tested before the ranges, which would otherwise claim these rows: row 15 gives kinds 18 or 19
  // with hardness 2, row 16 only kind 8.
  if (row == 15 || row == 30 || row == 50 || row == 80 || row == 100) return {18, 20, 2};
  if (row <= 14) return {4, 7, 1};
  if (row <= 29) return {8, 9, 1};
  if (row <= 49) return {15, 18, 1};
  if (row <= 99) return {9, 12, 1};
  return {12, 15, 1};
}

DepthBands::ParticleSpec DepthBands::ParticleFor(int y) {
  if (y == 16 || y == 31 || y == 51 || y == 81) return {1, "stone_particle_0"};
  if (y <= 15) return {0, "stone_particle_1"};
  if (y <= 30) return {2, "stone_particle_2"};
  if (y <= 50) return {3, "stone_particle_3"};
  if (y <= 100) return {4, "stone_particle_4"};
  return {5, "stone_particle_5"};
}

int DepthBands::OutlineColorIndex(int index) {
  if (index <= 15) return 1;
  if (index <= 30) return 2;
  if (index <= 50) return 3;
  if (index <= 100) return 4;
  return 5;
}

int DepthBands::ProbabilityIndex(int current_index, int probability_rows) {
  // With 10 rows, index 9 stays 9 and 10 becomes 9; index 0 of an empty table gives 0.
  if (current_index < probability_rows) return current_index;
  return std::max(0, probability_rows - 1);
}
