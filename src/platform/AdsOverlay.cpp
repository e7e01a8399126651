/*
 * Builds and runs a full-screen ad, of which one at a time is current. ShowVideo and ShowPage
 * create the screen through Build and store the caller's callback; for a video, Start then runs
 * the countdown. The close button, a played-back Answer and a newer ad all end in Close, which
 * restores game time, reports the outcome, runs the callback and destroys the node.
 */
#include "platform/AdsOverlay.h"

#include <cmath>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Text.h"
#include "platform/AdsAnswers.h"
#include "platform/DesktopUi.h"

namespace {

// Returns a reference so callers can assign the pointer; it does not own the overlay.
AdsOverlay*& Showing() {
  static AdsOverlay* current = nullptr;
  return current;
}

}  // namespace

AdsOverlay* AdsOverlay::Current() { return Showing(); }

AdsOverlay* AdsOverlay::Build(Kind kind, const std::string& scene) {
  // The older ad is closed in full first, so its callback runs and its time scale is restored
  // before the new one starts.
  if (Showing()) Showing()->Close();
  engine::Node* root = DesktopUi::NewScreen(kind == Kind::VIDEO ? "HostVideoAd" : "HostPageAd");
  if (root == nullptr) return nullptr;
  DesktopUi::Fill(root, "dim", engine::Color::FromHex("#000000e0"));
  engine::Node* panel = DesktopUi::Box(root, "panel", {0.5f, 0.5f}, {0, 0}, {900, 1100}, engine::Color::White(),
                                       "art/ui/panel_frame");
  DesktopUi::Label(panel, "title", {0.5f, 1.f}, {0, -120}, {800, 100},
                   GameLanguage::GetWords(kind == Kind::VIDEO ? SPONSORED_VIDEO : SPONSORED_PAGE), 56);
  // The placement is for whoever reads the log, not for the player.
  engine::Log::Info("ads: {} for placement \"{}\"", kind == Kind::VIDEO ? "sponsored video" : "sponsored page", scene);
  // The picture fits between the title and the status, which may take two lines.
  DesktopUi::Box(panel, "art", {0.5f, 0.5f}, {0, 40}, {440, 440}, engine::Color::White(), "title_logo");
  auto* self = root->AddComponent<AdsOverlay>();
  self->kind = kind;
  self->status_ = DesktopUi::Label(panel, "status", {0.5f, 0.f}, {0, 200}, {800, 120}, "", 40);
  engine::Ref<AdsOverlay> ref(self);
  // The handler holds a Ref and tests it, so a click after the overlay is gone does nothing.
  DesktopUi::ButtonNode(panel, "btn_close", {1.f, 1.f}, {-20, -20}, {130, 130}, "art/ui/btn_close", "", [ref] {
    if (ref) ref->Close();
  });
  Showing() = self;
  return self;
}

AdsOverlay* AdsOverlay::ShowVideo(const std::string& scene, float seconds, std::function<void(bool)> on_close) {
  AdsOverlay* o = Build(Kind::VIDEO, scene);
  if (o == nullptr) {
    // With no screen to show, the caller still gets its answer, as not watched.
    if (on_close) on_close(false);
    return nullptr;
  }
  o->remaining = seconds;
  o->on_video_close_ = std::move(on_close);
  // Read after Build has closed any earlier video; otherwise the 0 set by that video would be
  // saved and game time would stay stopped.
  o->saved_time_scale_ = engine::Time::timeScale();
  engine::Time::SetTimeScale(0);
  return o;
}

AdsOverlay* AdsOverlay::ShowPage(const std::string& scene, std::function<void()> on_close) {
  AdsOverlay* o = Build(Kind::PAGE, scene);
  if (o == nullptr) {
    if (on_close) on_close();
    return nullptr;
  }
  o->on_page_close_ = std::move(on_close);
  if (o->status_) o->status_->text = GameLanguage::GetWords(AD_CLOSE_PAGE);
  return o;
}

void AdsOverlay::Start() {
  if (kind == Kind::VIDEO) StartCoroutine(Countdown());
}

engine::Routine AdsOverlay::Countdown() {
  while (remaining > 0) {
    // Rounds up, so 4.2 seconds left shows 5 and 0 is not shown while time remains.
    if (status_) status_->text = GameLanguage::Format(AD_REWARD_IN, {std::to_string(static_cast<int>(std::ceil(remaining)))});
    co_await engine::NextFrame();
    // Scaled time stands still while the video is up, so only unscaled time can bring the
    // countdown to its end.
    remaining -= engine::Time::unscaledDeltaTime();
  }
  remaining = 0;
  watched = true;
  if (status_) status_->text = GameLanguage::GetWords(AD_REWARD_EARNED);
}

void AdsOverlay::Close() {
  // Makes a second call harmless, so the callbacks run once and the time scale is restored once.
  if (closed_) return;
  closed_ = true;
  // Cleared before the callbacks, so one that opens another ad does not find this one still
  // current.
  if (Showing() == this) Showing() = nullptr;
  if (kind == Kind::VIDEO) engine::Time::SetTimeScale(saved_time_scale_);
  AdsAnswers::Get().Answered(kind == Kind::VIDEO, watched);
  // The answers go out after the overlay is gone, through the network's message queue.
  if (on_video_close_) on_video_close_(watched);
  if (on_page_close_) on_page_close_();
  engine::Node::Destroy(node());
}

bool AdsOverlay::Answer(bool video, bool watched) {
  AdsOverlay* ad = Current();
  // An ad of the other kind is left open.
  if (ad == nullptr || (ad->kind == Kind::VIDEO) != video) return false;
  if (video) ad->watched = watched;
  ad->Close();
  return true;
}

void AdsOverlay::OnDestroy() {
  // Covers a node destroyed without Close; the comparison keeps a newer overlay's registration.
  if (Showing() == this) Showing() = nullptr;
}
