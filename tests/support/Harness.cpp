/*
 * Builds a world on a fake clock, an in-memory store and a chosen renderer, and steps it in fixed
 * frames. The clock and store are installed process-wide, so two live harnesses would share
 * whichever was installed last.
 */
#include "support/Harness.h"

#include <SDL.h>

#include <cmath>

#include "engine/render/NullRenderer.h"
#include "support/BlindRenderer.h"
#include "engine/ComponentRegistry.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"

namespace support {

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options)
    : clock_(std::make_shared<engine::FakeClock>(options.clock_start)),
      prefs_(std::make_shared<engine::MemoryPrefStore>()),
      world_(std::make_unique<engine::World>()),
      backend_(options.backend) {
  engine::Clock::Install(clock_);
  engine::PrefStore::Install(prefs_);
  engine::Random::Seed(options.seed);
  // Templates in tests name the engine's own components.
  engine::ComponentRegistry::RegisterBuiltins();
  world_->MakeCurrent();
  if (backend_ == Backend::NULL_RENDERER)
    renderer_ = std::make_shared<engine::NullRenderer>(options.width, options.height);
  else if (backend_ == Backend::OFFSCREEN)
    renderer_ = engine::SdlRenderer::CreateOffscreen(options.width, options.height);
  else if (backend_ == Backend::BLIND)
    renderer_ = std::make_shared<BlindRenderer>(options.width, options.height);
  // Backend NONE leaves renderer_ empty, and the render system is then not given one.
  if (renderer_) render().SetRenderer(renderer_);
}

Harness::~Harness() {
  // The world goes first, while the renderer, store and clock its teardown may use are still
  // there.
  world_.reset();
  renderer_.reset();
  engine::PrefStore::Install(nullptr);
  engine::Clock::Install(nullptr);
}

engine::RenderSystem& Harness::render() { return world_->Service<engine::RenderSystem>(); }

engine::NullRenderer* Harness::nullRenderer() {
  // backend_ records which concrete type was created, which is what makes the static_cast valid.
  return backend_ == Backend::NULL_RENDERER ? static_cast<engine::NullRenderer*>(renderer_.get()) : nullptr;
}

engine::SdlRenderer* Harness::offscreen() {
  return backend_ == Backend::OFFSCREEN ? static_cast<engine::SdlRenderer*>(renderer_.get()) : nullptr;
}

void Harness::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    // The clock moves first, so code run in this frame already reads the frame's new time.
    clock_->Advance(kFrame);
    world_->Step(kFrame);
  }
}

void Harness::StepSeconds(float seconds) {
  // The small slack keeps float error from adding a frame: 0.5 s gives about 30 and runs 30
  // frames, even if the division lands slightly above. 0.51 s gives 30.6 and runs 31.
  Step(static_cast<int>(std::ceil(seconds / kFrame - 1e-4f)));
}

engine::Color Harness::Pixel(int x, int y) {
  engine::SdlRenderer* r = offscreen();
  if (r == nullptr || r->surface() == nullptr) return {0, 0, 0, 0};
  SDL_Surface* s = r->surface();
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
  // pitch is the row length in bytes and a pixel takes 4: with a pitch of 2160, pixel (2, 1) is at
  // byte 2168.
  const Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
  Uint8 cr, cg, cb, ca;
  SDL_GetRGBA(p, s->format, &cr, &cg, &cb, &ca);
  return engine::Color::Rgb8(cr, cg, cb, ca);
}

bool Harness::SaveFrame(const std::filesystem::path& png) { return renderer_ && renderer_->SaveFrame(png); }

// Keeps the old roots behind the new ones. Nested scopes must end in reverse order, as each puts
// back the list it found.
ScopedRoots::ScopedRoots(std::vector<std::filesystem::path> first) : saved_(engine::Resources::Roots()) {
  first.insert(first.end(), saved_.begin(), saved_.end());
  engine::Resources::SetRoots(std::move(first));
  engine::Sprites::Clear();
}

ScopedRoots::~ScopedRoots() {
  engine::Resources::SetRoots(saved_);
  engine::Sprites::Clear();
}

}  // namespace support
