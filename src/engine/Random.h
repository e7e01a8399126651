#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The game's one random source. Whole numbers include both ends; fractions lie in a closed range.
class Random {
 public:
  static void Seed(uint64_t seed);
  // a..b inclusive; a > b is swapped.
  static int Range(int a, int b);
  // a..b, both ends possible.
  static float Range(float a, float b);
  // 0..1, both ends possible.
  static float Value();
  static std::mt19937_64& Engine();
};

}  // namespace engine
