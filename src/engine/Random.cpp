#include "engine/Random.h"

#include <utility>

namespace engine {

std::mt19937_64& Random::Engine() {
  static std::mt19937_64 gen{std::random_device{}()};
  return gen;
}

void Random::Seed(uint64_t seed) { Engine().seed(seed); }

int Random::Range(int a, int b) {
  if (a > b) std::swap(a, b);
  return std::uniform_int_distribution<int>(a, b)(Engine());
}

float Random::Value() {
  // Draw from 2^24 + 1 equally likely steps so that 0 and 1 are both reachable.
  constexpr uint32_t kSteps = 1u << 24;
  return static_cast<float>(std::uniform_int_distribution<uint32_t>(0, kSteps)(Engine())) / kSteps;
}

float Random::Range(float a, float b) {
  if (a > b) std::swap(a, b);
  return a + (b - a) * Value();
}

}  // namespace engine
