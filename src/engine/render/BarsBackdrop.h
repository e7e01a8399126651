#pragma once

#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Sprite.h"

struct SDL_Surface;

namespace engine {

class Renderer;

// The picture in the bars beside (or above and below) the boxed game picture: the screen's
// own background, darkened and blurred, from one small raster made when the background
// changes (in the background, off the main thread). Until there is one the bars stay black.
// A background is a sprite in the backgrounds folder; the last one drawn in a frame is the
// screen's (a side screen's own background is drawn over the world's).
class BarsBackdrop {
 public:
  static constexpr std::string_view kFolder = "art/bg/";
  // The raster's size: a portrait picture small enough that its pixels are the blur.
  static constexpr int kWidth = 27, kHeight = 48;
  static constexpr float kDarken = 0.45f;
  static constexpr int kBlurRadius = 2, kBlurPasses = 3;

  BarsBackdrop();
  ~BarsBackdrop();

  // Every sprite drawn this frame; only backgrounds are kept.
  void Offer(const Sprite& sprite) {
    if (sprite.path().compare(0, kFolder.size(), kFolder) == 0 && sprite.path() != drawn_) drawn_ = sprite.path();
  }
  // Between frames: starts the raster of a new background, hands a finished one to the renderer.
  void BetweenFrames(Renderer& renderer);
  // Tests: waits for the raster under way and hands it over.
  void FinishPending(Renderer& renderer);
  // The background the bars show now ("" when none yet).
  const std::string& shown() const { return shown_; }

  // Darkens and blurs an ARGB8888 surface in place.
  static void Soften(SDL_Surface* surface);

 private:
  void Take(Renderer& renderer);

  // The last frame's background, the bars' and the one being made.
  std::string drawn_, shown_, making_;
  std::future<SDL_Surface*> job_;
};

}  // namespace engine
