#pragma once

#include <vector>

#include "engine/CanvasFit.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing; reports a fixed output size. Headless runs use it for speed. It can keep
// a list of the draw calls of the current frame so tests can check what would be drawn.
class NullRenderer final : public Renderer {
 public:
  struct Draw {
    const Texture* texture;
    Rect dst;
    float angle_deg;
    bool flip_x, flip_y;
    Color tint;
  };

  explicit NullRenderer(int width = 540, int height = 960) : width_(width), height_(height) {}

  // The canvas's box of the output, as on a window.
  int OutputWidth() const override { return CanvasFit::Of(width_, height_).w; }
  int OutputHeight() const override { return CanvasFit::Of(width_, height_).h; }
  bool Draws() const override { return false; }
  bool ObservesDrawCalls() const override { return recording_; }
  std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface) override;
  void Clear(Color c) override;
  void DrawTexture(const Texture& tex, const Rect* src, const Rect& dst, float angle_deg, Vec2 pivot, bool flip_x,
                   bool flip_y, Color tint) override;
  void FillRect(const Rect& r, Color c) override {}
  void SetClip(const Rect* r) override {}
  void Present() override {}
  bool SaveFrame(const std::filesystem::path& png) override;

  void SetOutputSize(int w, int h) {
    width_ = w;
    height_ = h;
  }
  // Off by default: recording costs a push per draw.
  void SetRecording(bool on) { recording_ = on; }
  const std::vector<Draw>& draws() const { return draws_; }
  int drawCount() const { return draw_count_; }

 private:
  int width_, height_;
  bool recording_ = false;
  int draw_count_ = 0;
  std::vector<Draw> draws_;
};

}  // namespace engine
