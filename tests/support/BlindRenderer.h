#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/CanvasFit.h"
#include "engine/render/Renderer.h"

namespace support {

// A renderer that takes every raster and draw call a real one does and puts no pixel
// anywhere: the sprite cache rasterises and uploads as for a window, the blits cost nothing.
// For tests of what gets rasterised and drawn where, not of what a frame shows.
class BlindRenderer final : public engine::Renderer {
 public:
  BlindRenderer(int width, int height) : width_(width), height_(height) {}

  int OutputWidth() const override { return engine::CanvasFit::Of(width_, height_).w; }
  int OutputHeight() const override { return engine::CanvasFit::Of(width_, height_).h; }
  bool Draws() const override { return true; }
  std::shared_ptr<engine::Texture> CreateTexture(SDL_Surface* surface) override {
    if (!surface) return nullptr;
    auto t = std::make_shared<Sized>(surface->w, surface->h);
    t->SetOpaqueCores(engine::FindOpaqueCores(surface));
    return t;
  }
  void Clear(engine::Color) override {
    draws_.clear();
    last_covered_ = false;
  }
  void ClearCovered(engine::Color) override {
    draws_.clear();
    last_covered_ = true;
  }
  // Whether the last frame began with ClearCovered.
  bool lastCovered() const { return last_covered_; }
  void DrawTexture(const engine::Texture& tex, const engine::Rect*, const engine::Rect& dst, float, engine::Vec2, bool,
                   bool, engine::Color) override {
    draws_.push_back({&tex, dst, clipped_, clip_});
  }
  void FillRect(const engine::Rect&, engine::Color) override {}
  void SetClip(const engine::Rect* r) override {
    clipped_ = r != nullptr;
    if (r) clip_ = *r;
  }
  // Claims a scissor's clipping, so the render system may cut draws into pieces.
  void SetExactClip(bool on) { exact_clip_ = on; }
  bool ExactClip() const override { return exact_clip_; }
  // The draws since the last Clear, with the clip each was made under.
  struct Draw {
    const engine::Texture* tex;
    engine::Rect dst;
    bool clipped;
    engine::Rect clip;
  };
  const std::vector<Draw>& draws() const { return draws_; }
  void Present() override {}
  bool SaveFrame(const std::filesystem::path&) override { return false; }

 private:
  struct Sized final : engine::Texture {
    Sized(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    int w_, h_;
  };
  int width_, height_;
  bool last_covered_ = false;
  bool exact_clip_ = false;
  bool clipped_ = false;
  engine::Rect clip_;
  std::vector<Draw> draws_;
};

}  // namespace support
