#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/HostObject.h"

// The desktop's advertising network, standing behind the host activity's ad calls. Its answers
// are posted to the bridge's node through the message queue, never delivered inside the call.
//   interactive: a sponsored-video overlay with a countdown, a closable interstitial page, a banner strip;
//   fill: every video is watched to the end at once, pages open and close at once;
//   no-fill: no video ("RewardVideoFailed"), no page;
//   silent: never answers.
class AdsNetwork : public Pebblekit::HostObject, public std::enable_shared_from_this<AdsNetwork> {
 public:
  enum class Mode { INTERACTIVE, FILL, NO_FILL, SILENT };

  static std::optional<Mode> ParseMode(const std::string& text);
  static const char* ModeName(Mode mode);

  explicit AdsNetwork(Mode mode, std::string callback_node = "SDKManager")
      : mode_(mode), node_(std::move(callback_node)) {}

  // "CreateRewardVideo", "CreatePage", "LoadPage", "CreateBanner", "DestroyAndDetachBanner";
  // any other method, or a missing argument, throws.
  void Call(const std::string& method, const Pebblekit::HostArgs& args) override;

  Mode mode() const { return mode_; }
  // Seconds of the interactive video's countdown (real time; game time is paused meanwhile).
  static constexpr float kVideoSeconds = 5.f;

  int preloads() const { return preloads_; }
  bool bannerShown() const { return banner_; }
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  void RewardVideo(const std::string& scene);
  void Page(const std::string& page_scene);
  void Banner(bool on);
  void Post(const std::string& method);

  Mode mode_;
  std::string node_;
  int preloads_ = 0;
  bool banner_ = false;
  std::vector<std::string> calls_;
};
