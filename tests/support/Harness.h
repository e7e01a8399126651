#pragma once

#include <cstdint>
#include <memory>

#include "engine/Clock.h"
#include "engine/PrefStore.h"
#include "engine/World.h"

namespace support {

// A fresh headless world for one test: fake wall clock, in-memory preference store, seeded
// random, and frames stepped at a fixed 1/60 s. Restores the process-wide clock and store
// when it goes away.
class Harness {
 public:
  static constexpr float kFrame = 1.f / 60.f;

  struct Options {
    uint64_t seed = 1;
    double clock_start = 1'767'225'600.0;  // 2026-01-01 00:00 UTC
  };

  Harness();
  explicit Harness(Options options);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  engine::World& world() { return *world_; }
  engine::FakeClock& clock() { return *clock_; }
  engine::MemoryPrefStore& prefs() { return *prefs_; }

  // Runs n frames of 1/60 s each; the fake wall clock advances with them.
  void Step(int frames = 1);
  // Runs frames until at least the given game-independent (real) seconds have passed.
  void StepSeconds(float seconds);

 private:
  std::shared_ptr<engine::FakeClock> clock_;
  std::shared_ptr<engine::MemoryPrefStore> prefs_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace support
