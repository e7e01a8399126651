/*
 * Keeps texture sizes and draw calls but no pixels. Clear starts a new frame by dropping the last
 * one's list and count, and DrawTexture then adds to them.
 */
#include "engine/render/NullRenderer.h"

#include <SDL.h>

#include "engine/Log.h"

namespace engine {
namespace {

class NullTexture final : public Texture {
 public:
  NullTexture(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }

 private:
  int w_, h_;
};

}  // namespace

std::shared_ptr<Texture> NullRenderer::CreateTexture(SDL_Surface* surface) {
  if (surface == nullptr) return nullptr;
  return std::make_shared<NullTexture>(surface->w, surface->h);
}

void NullRenderer::Clear(Color c) {
  draws_.clear();
  draw_count_ = 0;
}

void NullRenderer::DrawTexture(const Texture& tex, const Rect* src, const Rect& dst, float angle_deg, Vec2 pivot,
                               bool flip_x, bool flip_y, Color tint) {
  ++draw_count_;
  // The count above rises even with recording off. The entry holds a bare pointer, so the texture
  // must outlive its use.
  if (recording_) draws_.push_back({&tex, dst, angle_deg, flip_x, flip_y, tint});
}

bool NullRenderer::SaveFrame(const std::filesystem::path& png) {
  Log::Error("cannot save {}: the null renderer keeps no pixels", png.string());
  return false;
}

}  // namespace engine
