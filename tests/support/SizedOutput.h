#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace support {

// A renderer that claims to draw at an output size the test sets (and changes, as a window
// resize does), but keeps only sizes: textures are width × height, uploads and draws are
// counted. Fast enough for fixtures of hundreds of rasters.
class SizedOutput final : public engine::Renderer {
 public:
  struct Sized final : engine::Texture {
    int w, h;
    Sized(int w, int h) : w(w), h(h) {}
    int width() const override { return w; }
    int height() const override { return h; }
  };

  SizedOutput(int w, int h) : w_(w), h_(h) {}
  void Resize(int w, int h) { w_ = w, h_ = h; }

  int OutputWidth() const override { return w_; }
  int OutputHeight() const override { return h_; }
  bool Draws() const override { return true; }
  std::shared_ptr<engine::Texture> CreateTexture(SDL_Surface* s) override {
    uploaded_pixels += int64_t(s->w) * s->h;
    ++uploads;
    return std::make_shared<Sized>(s->w, s->h);
  }
  void Clear(engine::Color) override {}
  void DrawTexture(const engine::Texture& t, const engine::Rect*, const engine::Rect&, float, engine::Vec2, bool, bool,
                   engine::Color) override {
    drawn.push_back(&t);
  }
  void FillRect(const engine::Rect&, engine::Color) override {}
  void SetClip(const engine::Rect*) override {}
  void Present() override {}
  bool SaveFrame(const std::filesystem::path&) override { return false; }

  int64_t uploaded_pixels = 0;
  int uploads = 0;
  std::vector<const engine::Texture*> drawn;  // since the test last cleared it

 private:
  int w_, h_;
};

}  // namespace support
