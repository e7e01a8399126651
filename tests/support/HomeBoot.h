#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "platform/AdsNetwork.h"
#include "support/BootCommon.h"
#include "support/Harness.h"

class DesktopHost;
class StartPanel;
namespace engine {
class Button;
class Node;
}  // namespace engine

namespace support {

// The real game from the gate scene up to the home screen, headless, with input installed so
// that taps go through the event system like a player's. The profile is the fresh one of a
// first start; Prepare hooks run once it is loaded and before the home screen first shows.
class HomeBoot {
 public:
  struct Options {
    AdsNetwork::Mode ads = AdsNetwork::Mode::FILL;
    std::string install_source = "organic";
    Harness::Backend backend = Harness::Backend::NULL_RENDERER;
    uint64_t seed = 1;
    // The output the screens lay out for.
    int width = 540;
    int height = 960;
    // The fake wall clock's start (seconds since 1970).
    double clock_start = Harness::Options{}.clock_start;
  };

  HomeBoot();
  explicit HomeBoot(Options options);
  ~HomeBoot();

  Harness& h() { return h_; }
  DesktopHost& host() { return *host_; }

  // Frames until the title panel is up (false after the budget).
  bool BootToTitle();
  // The title's start button, then frames until the home screen is current with its gate open.
  bool TitleToHome();
  bool BootToHome() { return BootToTitle() && TitleToHome(); }
  StartPanel* home() const;
  // The node at a path below the home screen.
  engine::Node* HomeNode(const std::string& path) const;

  // A press and a release of the primary pointer at a canvas point (origin bottom-left, y up),
  // one frame apart, then one frame more.
  void Tap(engine::Vec2 canvas_point);
  // A tap on the centre of a UI node's rectangle.
  void TapNode(engine::Node* node);
  // The centre of a UI node's rectangle as a canvas point.
  static engine::Vec2 CentreOf(engine::Node* node);

  template <typename Pred>
  bool StepUntil(Pred pred, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
      if (pred()) return true;
      SettleBackgroundLoad(h_.world());
      h_.Step();
    }
    return pred();
  }

 private:
  Harness h_;
  std::filesystem::path data_dir_;
  std::shared_ptr<DesktopHost> host_;
};

// Puts a template "UIPanel/<name>" with a bare panel (PanelBase) in the cache, for screens the
// home screen opens before they exist in this tree; the cache is emptied when the boot goes away.
void AddPlainPanel(const std::string& name);

}  // namespace support
