/*
 * Carries requests for videos, pages and banners to the Android activity and turns the host's
 * messages back into callbacks and analytics events. ShowVideoAd stores one request, made of two
 * callbacks and a scene, and shows the waiting overlay; OnMessage routes the answer to a
 * RewardVideo method, which empties those fields before it runs a handler. Calls to the activity
 * may throw, so each is caught and logged here.
 */
#include "services/SDKManager.h"

#include <utility>

#include "data/PlayerDataManager.h"
#include "data/ProfileAnalytics.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "framework/UICenter.h"
#include "services/AndroidHost.h"
#include "services/LoadingAd.h"

namespace {

LoadingAd* Overlay() {
  Pebblekit::UICenter* ui = Pebblekit::UICenter::instance;
  engine::Node* n = ui ? ui->node()->Find("loading") : nullptr;
  return n ? n->GetComponent<LoadingAd>() : nullptr;
}

class BridgeEvents final : public ProfileAnalytics {
  void Event(const std::string& name) override {
    if (SDKManager::instance) SDKManager::instance->SendEvent(name);
  }
};

}  // namespace

ProfileAnalytics& SDKManager::EventSender() {
  static BridgeEvents events;
  return events;
}

void SDKManager::ShowOverlay() {
  if (LoadingAd* lad = Overlay()) lad->node()->SetActive(true);
}

void SDKManager::HideOverlay() {
  if (LoadingAd* lad = Overlay()) lad->CloseLoading();
}

void SDKManager::Awake() {
  node()->DontDestroyOnLoad();
  instance = this;
}

void SDKManager::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
}

void SDKManager::Start() {
  AndroidHost* host = AndroidHost::Current();
  if (host == nullptr) {
    engine::Log::Error("SDKManager: no host; analytics and attribution are off");
    return;
  }
  const std::string dev_key = engine::Settings::Get("attribution_dev_key");
  host->Attribution().Setup(dev_key, engine::Settings::Get("attribution_app_id"));
  // The node's name is the address for the conversion data, which comes back through OnMessage of
  // this component.
  host->Attribution().Init(dev_key, node()->name());
  host->Analytics().Start(engine::Settings::Get("analytics_key"), "google");
}

bool SDKManager::OnMessage(const std::string& method, const std::string& arg) {
  if (method == "RewardVideoFinish") RewardVideoFinish();
  else if (method == "RewardVideoFailed") RewardVideoFailed();
  else if (method == "RewardVideoClose") RewardVideoClose();
  else if (method == "PageOpen") PageOpen();
  else if (method == "PageClose") PageClose();
  else if (method == "onConversionDataSuccess") OnConversionData(arg);
  else return false;
  return true;
}

void SDKManager::ShowVideoAd(const std::string& scene, SCallback success, FCallback failed, int dollar_scene) {
  ShowOverlay();
  // The request is stored before the activity is called, so an answer finds it complete. There is
  // room for one: a new request replaces the callbacks of an earlier one.
  video_failed = std::move(failed);
  current_scene = scene;
  current_dollar_scene = dollar_scene;
  video_success = std::move(success);
  try {
    CallActivity("CreateRewardVideo", {std::any(scene)});
  } catch (const std::exception& e) {
    engine::Log::Error("video ad error");
    engine::Log::Error(e.what());
    if (video_failed) video_failed();
    HideOverlay();
  }
}

std::optional<std::string> SDKManager::EventOf(const std::string& scene, int dollar_scene) {
  if (scene == "gold*2") return "gold2";
  if (scene == "unlock") return "unlock";
  if (scene == "spin") return "spin";
  if (scene == "dollar") {
    if (dollar_scene == 1) return "dollar_comment";
    if (dollar_scene == 2) return "dollar_share";
    // Any dollar_scene other than 1 or 2 counts as the plain event.
    return "dollar";
  }
  if (scene == "gold*3") return "gold3";
  if (scene == "auto") return "auto";
  if (scene == "character") return "character";
  if (scene == "gold*4") return "gold4";
  if (scene == "ad_levelup") return "ad_levelup";
  return std::nullopt;
}

// Each answer takes its request out of the bridge before the handler runs: a handler may ask
// for the next video at once, and that request must outlive the answer to this one.
void SDKManager::RewardVideoFinish() {
  SCallback success = std::exchange(video_success, nullptr);
  video_failed = nullptr;
  const std::optional<std::string> scene = std::exchange(current_scene, std::nullopt);
  const int dollar_scene = std::exchange(current_dollar_scene, 0);
  HideOverlay();
  // A repeated finish ends here, because the first one took the callback; no reward or event is
  // given twice.
  if (!success) return;
  success();
  // The finished video's close message may still come. If the handler has already asked for video
  // B, that close would run B's failure callback, so the flag makes RewardVideoClose ignore it
  // once. With no new request the flag stays false, as the close then finds no callback.
  close_of_finished_ = video_success != nullptr || video_failed != nullptr;
  if (!scene) return;
  // Uses the scene taken before the handler ran, since a new request has by now written its own
  // into current_scene.
  if (auto event = EventOf(*scene, dollar_scene)) SendEvent(*event);
}

void SDKManager::RewardVideoFailed() {
  FCallback failed = std::exchange(video_failed, nullptr);
  video_success = nullptr;
  close_of_finished_ = false;
  HideOverlay();
  if (failed) failed();
}

void SDKManager::RewardVideoClose() {
  if (std::exchange(close_of_finished_, false)) return;
  // A callback still stored means the video closed without finishing, which counts as a failure.
  // After a finish it is null, and the close just hides the overlay.
  FCallback failed = std::exchange(video_failed, nullptr);
  HideOverlay();
  if (failed) failed();
}

// Stopping game time also holds the overlay's countdown while a page is open.
void SDKManager::PageOpen() { engine::Time::SetTimeScale(0); }
void SDKManager::PageClose() { engine::Time::SetTimeScale(1); }

bool SDKManager::ShowPage(const std::string& page_scene) {
  if (engine::Random::Range(1, 100) <= 50) return false;
  // Lets the next LoadPage fetch a new page; until a call gets past the draw above, LoadPage does
  // nothing more.
  isLoadPage = false;
  try {
    CallActivity("CreatePage", {std::any(page_scene)});
  } catch (const std::exception& e) {
    engine::Log::Error("show page ad error");
    engine::Log::Error(e.what());
  }
  // True means the draw chose to show a page, even if the call to the activity threw.
  return true;
}

void SDKManager::LoadPage() {
  if (isLoadPage) return;
  isLoadPage = true;
  try {
    CallActivity("LoadPage");
  } catch (const std::exception& e) {
    engine::Log::Error("load page ad error");
    engine::Log::Error(e.what());
  }
}

void SDKManager::ShowBanner() {
  if (isBanner) return;
  // Set before the call, so a failed creation is not repeated by each later ShowBanner; a
  // successful CloseBanner clears it.
  isBanner = true;
  try {
    CallActivity("CreateBanner", {std::any(std::string(kBannerScene))});
  } catch (const std::exception& e) {
    engine::Log::Error("show banner error");
    engine::Log::Error(e.what());
  }
}

void SDKManager::CloseBanner() {
  if (!isBanner) return;
  try {
    CallActivity("DestroyAndDetachBanner", {std::any(std::string(kBannerScene))});
    // Cleared only once the call has returned, so a failed close can be tried again.
    isBanner = false;
  } catch (const std::exception& e) {
    engine::Log::Error("close banner error");
    engine::Log::Error(e.what());
  }
}

void SDKManager::SetLevel() {
  if (AndroidHost* host = AndroidHost::Current()) host->Analytics().SetLevel(PlayerDataManager::fish_line_length_level);
}

void SDKManager::SendEvent(const std::string& name) {
  if (AndroidHost* host = AndroidHost::Current()) host->Analytics().Event(name);
}

void SDKManager::OnConversionData(const std::string& json) { PlayerDataManager::OnConversionData(json); }
