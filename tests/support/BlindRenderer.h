#pragma once

#include <SDL.h>

#include <memory>

#include "engine/CanvasFit.h"
#include "engine/render/Renderer.h"

namespace support {

// A renderer that takes every raster and draw call a real one does and puts no pixel
// anywhere: the sprite cache rasterises and uploads as for a window, the blits cost nothing.
// For tests of what gets rasterised, not of what a frame shows.
class BlindRenderer final : public engine::Renderer {
 public:
  BlindRenderer(int width, int height) : width_(width), height_(height) {}

  int OutputWidth() const override { return engine::CanvasFit::Of(width_, height_).w; }
  int OutputHeight() const override { return engine::CanvasFit::Of(width_, height_).h; }
  bool Draws() const override { return true; }
  std::shared_ptr<engine::Texture> CreateTexture(SDL_Surface* surface) override {
    return surface ? std::make_shared<Sized>(surface->w, surface->h) : nullptr;
  }
  void Clear(engine::Color) override {}
  void DrawTexture(const engine::Texture&, const engine::Rect*, const engine::Rect&, float, engine::Vec2, bool, bool,
                   engine::Color) override {}
  void FillRect(const engine::Rect&, engine::Color) override {}
  void SetClip(const engine::Rect*) override {}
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
};

}  // namespace support
