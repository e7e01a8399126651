#pragma once

// Seconds a step takes: into an empty cell, up against a tile (and back from a hard one),
// and on into a cell whose tile has just broken.
struct StepTimings {
  float non_stone_time = 0.35f;
  float first_stone_time = 0.3f;
  float second_stone_time = 0.35f;

  bool operator==(const StepTimings&) const = default;

  static constexpr StepTimings Created() { return {0.35f, 0.3f, 0.35f}; }
  static constexpr StepTimings Manual() { return {0.25f, 0.2f, 0.1f}; }
  static constexpr StepTimings Fast() { return {0.2f, 0.15f, 0.1f}; }
};
