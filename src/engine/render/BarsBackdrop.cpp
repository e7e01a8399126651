/*
 * Turns the background last offered in a frame into a small dark, blurred texture for the bars.
 * BetweenFrames starts a raster job when that background differs from the shown one, and a later
 * call collects the surface and passes it to the renderer. Only one job exists at a time, and the
 * textures are created by the caller's thread, never inside the job.
 */
#include "engine/render/BarsBackdrop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/Log.h"
#include "engine/Threads.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteCache.h"

namespace engine {
namespace {

// One box pass along rows (step 1) or columns (step = the row length), edges held.
void BoxPass(std::vector<float>& c, int w, int h, bool rows, int radius) {
  // A separate buffer, so that each sum reads values this pass has not yet blurred.
  std::vector<float> out(c.size());
  const int n = rows ? w : h, lines = rows ? h : w;
  for (int line = 0; line < lines; ++line)
    for (int i = 0; i < n; ++i)
      for (int ch = 0; ch < 3; ++ch) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          // At i = 0 with radius 2 the samples are 0, 0, 0, 1, 2, so the divisor stays 5 at the
          // edges too.
          const int j = std::clamp(i + k, 0, n - 1);
          const int x = rows ? j : line, y = rows ? line : j;
          sum += c[(size_t(y) * w + x) * 3 + ch];
        }
        const int x = rows ? i : line, y = rows ? line : i;
        out[(size_t(y) * w + x) * 3 + ch] = sum / float(2 * radius + 1);
      }
  c.swap(out);
}

}  // namespace

BarsBackdrop::BarsBackdrop() = default;

// Waits for a job never collected, since its surface has no other owner; a deferred one runs here.
BarsBackdrop::~BarsBackdrop() {
  if (job_.valid())
    if (SDL_Surface* s = job_.get()) SDL_FreeSurface(s);
}

void BarsBackdrop::Soften(SDL_Surface* s) {
  if (s == nullptr || s->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  const int w = s->w, h = s->h;
  // Floats carry the colours through all six passes, so rounding happens once, on writing back.
  std::vector<float> c(size_t(w) * h * 3);
  auto px = [s](int x, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Uint32 p = *px(x, y);
      float* o = &c[(size_t(y) * w + x) * 3];
      o[0] = float((p >> 16) & 0xff), o[1] = float((p >> 8) & 0xff), o[2] = float(p & 0xff);
    }
  for (int i = 0; i < kBlurPasses; ++i) {
    BoxPass(c, w, h, true, kBlurRadius);
    BoxPass(c, w, h, false, kBlurRadius);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* v = &c[(size_t(y) * w + x) * 3];
      // A channel of 200 becomes 90; fractions are cut off.
      auto byte = [](float f) { return Uint32(std::clamp(f * kDarken, 0.f, 255.f)); };
      // Opaque: the bars show nothing behind them.
      *px(x, y) = 0xff000000u | byte(v[0]) << 16 | byte(v[1]) << 8 | byte(v[2]);
    }
}

void BarsBackdrop::BetweenFrames(Renderer& renderer) {
  // Deferred (no threads to make it on): made here, between frames, as it is taken.
  if (job_.valid() && job_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) Take(renderer);
  // A background that appears while a job runs is not queued: it must be offered again in a later
  // frame, as drawn_ is cleared on each call.
  if (!job_.valid() && !drawn_.empty() && drawn_ != shown_) {
    if (std::shared_ptr<Sprite> sprite = Sprites::Get(drawn_)) {
      making_ = drawn_;
      job_ = std::async(kThreads ? std::launch::async : std::launch::deferred, [sprite] {
        SDL_Surface* s = SpriteCache::DefaultRasterise(*sprite, kWidth, kHeight);
        Soften(s);
        return s;
      });
    } else {
      shown_ = drawn_;  // nothing to make of it: not asked again
    }
  }
  drawn_.clear();
}

void BarsBackdrop::FinishPending(Renderer& renderer) {
  if (job_.valid()) Take(renderer);
}

void BarsBackdrop::Take(Renderer& renderer) {
  SDL_Surface* s = job_.get();
  // Set even when the raster failed, so the same background is not tried again every frame.
  shown_ = making_;
  making_.clear();
  if (s == nullptr) {
    Log::Error("bars: cannot make the backdrop of {}", shown_);
    return;
  }
  renderer.SetBars(renderer.CreateTexture(s));
  SDL_FreeSurface(s);
}

}  // namespace engine
