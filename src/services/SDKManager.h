#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/CallAndroidBase.h"

class ProfileAnalytics;

using SCallback = std::function<void()>;
using FCallback = std::function<void()>;

// The bridge to advertising and analytics. Lives on the node "SDKManager", which survives scene
// loads and receives the host's callbacks by name.
class SDKManager : public CallAndroidBase {
 public:
  static inline SDKManager* instance = nullptr;
  // The node name the host calls back; part of the host contract.
  static constexpr const char* kNodeName = "SDKManager";
  static constexpr const char* kBannerScene = "Fire_ba";

  bool isBanner = false;
  bool isLoadPage = false;
  SCallback video_success;
  FCallback video_failed;
  std::optional<std::string> current_scene;
  // The pending cash video's dollar_scene (which way its amount came), sent with its event.
  int current_dollar_scene = 0;

  // Creation: survives scene loads and becomes the instance.
  void Awake() override;
  // Before the first frame: the attribution client, then the analytics client.
  void Start() override;
  void OnDestroy() override;
  bool OnMessage(const std::string& method, const std::string& arg) override;

  // A cash video ("dollar") says with dollar_scene which way its amount came (the event
  // reports it); other scenes leave it 0.
  void ShowVideoAd(const std::string& scene, SCallback success = nullptr, FCallback failed = nullptr,
                   int dollar_scene = 0);
  // True while a video was asked for and not answered yet.
  bool HasOpenRequest() const { return video_success || video_failed; }
  bool ShowPage(const std::string& page_scene);
  void LoadPage();
  void ShowBanner();
  void CloseBanner();
  void SetLevel();

  // Host callbacks.
  void RewardVideoFinish();
  void RewardVideoFailed();
  void RewardVideoClose();
  void PageOpen();
  void PageClose();
  // The attribution client's answer: opens the cash event for a paid install.
  void OnConversionData(const std::string& json);

  // An analytics event by name, through the host's client.
  void SendEvent(const std::string& name);
  // The profile's own events ("open_dallor_1") go out through the bridge while it is up.
  static ProfileAnalytics& EventSender();

  // The analytics event of a finished video's scene; none for a scene outside the table.
  static std::optional<std::string> EventOf(const std::string& scene, int dollar_scene);

 private:
  // The waiting overlay, "loading" under the UI root; shown while a video is pending.
  void ShowOverlay();
  void HideOverlay();

  // Set when a finished video's handler asked for the next one: the close that follows belongs
  // to the finished video and must not fail the new request.
  bool close_of_finished_ = false;
};
