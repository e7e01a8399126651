#include "support/Harness.h"

#include <cmath>

#include "engine/Random.h"

namespace support {

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options)
    : clock_(std::make_shared<engine::FakeClock>(options.clock_start)),
      prefs_(std::make_shared<engine::MemoryPrefStore>()),
      world_(std::make_unique<engine::World>()) {
  engine::Clock::Install(clock_);
  engine::PrefStore::Install(prefs_);
  engine::Random::Seed(options.seed);
  world_->MakeCurrent();
}

Harness::~Harness() {
  world_.reset();
  engine::PrefStore::Install(nullptr);
  engine::Clock::Install(nullptr);
}

void Harness::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    clock_->Advance(kFrame);
    world_->Step(kFrame);
  }
}

void Harness::StepSeconds(float seconds) {
  Step(static_cast<int>(std::ceil(seconds / kFrame - 1e-4f)));
}

}  // namespace support
