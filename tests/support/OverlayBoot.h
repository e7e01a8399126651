#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/HomeBoot.h"

namespace engine {
class Node;
class SdlRenderer;
}  // namespace engine

namespace support {

// The home screen of the real game, headless, for the overlays it opens: a profile shaped by a
// prepare hook before the home screen first shows, taps through the event system, the analytics
// events the desktop host wrote, and offscreen pictures of single frames.
class OverlayBoot {
 public:
  explicit OverlayBoot(HomeBoot::Options options = {});
  ~OverlayBoot();

  // Boots to the title, runs prepare on the loaded profile, then opens the home screen.
  bool Home(const std::function<void()>& prepare = {});
  HomeBoot& boot() { return *boot_; }
  Harness& h() { return boot_->h(); }
  void Step(int frames = 1) { boot_->h().Step(frames); }
  void Seconds(float s) { boot_->h().StepSeconds(s); }
  std::string Current() const;
  // A node at a path below a panel of the navigator (null when either is missing).
  engine::Node* Find(const std::string& panel, const std::string& path) const;
  // Taps the centre of the node at a path below a panel; false when it is not on screen.
  bool Tap(const std::string& panel, const std::string& path);
  // Frames until pred holds; false after max_frames.
  bool StepUntil(const std::function<bool()>& pred, int max_frames);
  // The analytics events written so far, in order.
  std::vector<std::string> Events() const;
  // Draws one frame with the offscreen software renderer (540×960) into the temp folder
  // "delvora-screens"; the path written, empty on failure.
  std::string Shot(const std::string& name);

  static bool Shown(const engine::Node* n);
  // Keeps something a test puts on the game (the key controls) alive as long as the boot.
  void Keep(std::shared_ptr<void> thing) { kept_.push_back(std::move(thing)); }

 private:
  std::unique_ptr<HomeBoot> boot_;
  std::vector<std::shared_ptr<void>> kept_;
};

}  // namespace support
