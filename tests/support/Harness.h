#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Clock.h"
#include "engine/PrefStore.h"
#include "engine/render/Renderer.h"
#include "engine/World.h"

namespace engine {
class NullRenderer;
class RenderSystem;
class SdlRenderer;
}  // namespace engine

namespace support {

// A fresh headless world for one test: fake wall clock, in-memory preference store, seeded
// random, a renderer (null by default, the offscreen software one on request) and frames
// stepped at a fixed 1/60 s. Restores the process-wide clock and store when it goes away.
class Harness {
 public:
  static constexpr float kFrame = 1.f / 60.f;

  // BLIND: rasters and uploads as a drawing backend does, blits nothing (see BlindRenderer).
  enum class Backend { NONE, NULL_RENDERER, OFFSCREEN, BLIND };

  struct Options {
    uint64_t seed = 1;
    double clock_start = 1'767'225'600.0;  // 2026-01-01 00:00 UTC
    Backend backend = Backend::NULL_RENDERER;
    int width = 540;
    int height = 960;
  };

  Harness();
  explicit Harness(Options options);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  engine::World& world() { return *world_; }
  engine::FakeClock& clock() { return *clock_; }
  engine::MemoryPrefStore& prefs() { return *prefs_; }
  // Null without a backend.
  engine::Renderer* renderer() { return renderer_.get(); }
  std::shared_ptr<engine::Renderer> sharedRenderer() const { return renderer_; }
  engine::RenderSystem& render();
  // Set only for the null backend / the offscreen backend.
  engine::NullRenderer* nullRenderer();
  engine::SdlRenderer* offscreen();

  // Runs n frames of 1/60 s each; the fake wall clock advances with them.
  void Step(int frames = 1);
  // Runs whole frames until at least the given seconds have passed.
  void StepSeconds(float seconds);

  // Offscreen backend: the colour of an output pixel of the last frame (alpha 0 otherwise).
  engine::Color Pixel(int x, int y);
  bool SaveFrame(const std::filesystem::path& png);

 private:
  std::shared_ptr<engine::FakeClock> clock_;
  std::shared_ptr<engine::MemoryPrefStore> prefs_;
  std::unique_ptr<engine::World> world_;
  std::shared_ptr<engine::Renderer> renderer_;
  Backend backend_;
};

// Puts extra resource roots first for the life of a test and forgets cached sprites, so
// fixtures resolve by resource path like packaged assets.
class ScopedRoots {
 public:
  explicit ScopedRoots(std::vector<std::filesystem::path> first);
  ~ScopedRoots();

 private:
  std::vector<std::filesystem::path> saved_;
};

}  // namespace support
