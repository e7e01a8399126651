#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/FrameStats.h"

namespace engine {

class Renderer;
class Texture;

// The F3 overlay: the frame-time figures of the last few seconds and the rasters made after
// start-up, drawn over the top-left corner. Its text is rendered again only when it changes,
// at most a few times a second.
class FrameOverlay {
 public:
  static constexpr size_t kWindow = 300;  // frames summarised (5 s at 60 fps)

  bool shown() const { return shown_; }
  void Toggle() { shown_ = !shown_; }
  // The lines shown for these figures.
  static std::string Lines(const FrameStats::Summary& s, long long rasters_after_startup);
  void Draw(Renderer& r, const FrameStats& stats, long long rasters_after_startup, long long frame);

 private:
  bool shown_ = false;
  long long updated_ = -1000;
  std::string text_;
  std::shared_ptr<Texture> texture_;
  uint64_t renderer_ = 0;  // its serial
};

}  // namespace engine
