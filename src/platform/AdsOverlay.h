#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"

namespace engine {
class Text;
}

// The desktop network's full-screen ads: a sponsored video with a countdown, or a closable
// interstitial page. The video pauses game time while it plays, as the phone does when a video
// covers the game; the countdown runs in real time.
class AdsOverlay : public engine::Component {
 public:
  enum class Kind { VIDEO, PAGE };

  // watched: the countdown reached 0 before the player closed the video.
  static AdsOverlay* ShowVideo(const std::string& scene, float seconds, std::function<void(bool watched)> on_close);
  static AdsOverlay* ShowPage(const std::string& scene, std::function<void()> on_close);
  // The overlay on screen, null when none.
  static AdsOverlay* Current();

  Kind kind = Kind::VIDEO;
  float remaining = 0;
  bool watched = false;

  // The player closes it (the close button).
  void Close();
  // Closes the ad on screen if it is of that kind, as watched or not (a recorded answer played
  // back); false when there is none.
  static bool Answer(bool video, bool watched);

  void Start() override;
  void OnDestroy() override;

 private:
  static AdsOverlay* Build(Kind kind, const std::string& scene);
  engine::Routine Countdown();

  std::function<void(bool)> on_video_close_;
  std::function<void()> on_page_close_;
  engine::Text* status_ = nullptr;
  float saved_time_scale_ = 1;
  bool closed_ = false;
};
