/*
 * Gives the overlay panels their shared steps as static functions that keep no state of their own.
 * Animation calls go to the tween library, panel changes to UICenter, ads to SDKManager and web
 * pages to CallAndroidBase. The UICenter, SDKManager and GameManager instances are tested before
 * use, so a call made without them does nothing or reports failure.
 */
#include "screens/OverlayTools.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "services/CallAndroidBase.h"
#include "services/SDKManager.h"

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;

std::string OverlayTools::CashText(const char* prefix, float value) {
  // A balance a hair below zero from float sums must not read "-0.00".
  const double v = std::fabs(value) < 0.005f ? 0.0 : static_cast<double>(value);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%.2f", prefix, v);
  return buf;
}

void OverlayTools::Grow(engine::Node* bg, engine::Image* dim) {
  if (dim) {
    // Ends a fade still running from an earlier Grow or Shrink, so that two tweens never write the
    // same alpha.
    engine::tw::Kill(dim);
    dim->color.a = 0;
    engine::tw::Fade(dim, kDimAlpha, kPopSeconds);
  }
  if (bg == nullptr) return;
  engine::tw::Kill(bg);
  engine::tw::PopIn(bg, engine::Vec3::One(), kPopSeconds);
}

void OverlayTools::Shrink(engine::Node* bg, engine::Image* dim, std::function<void()> then) {
  engine::TweenPtr shrink = Shrink(bg, dim);
  // The overload below returns null only when it had no tween to hand on, so then is called here
  // directly in that case.
  if (shrink)
    shrink->OnComplete(std::move(then));
  else if (then)
    then();
}

engine::TweenPtr OverlayTools::Shrink(engine::Node* bg, engine::Image* dim) {
  if (dim) {
    engine::tw::Kill(dim);
    engine::tw::Fade(dim, 0.f, kPopSeconds);
  }
  if (bg == nullptr) return nullptr;
  engine::tw::Kill(bg);
  // Only the content's tween is returned. The dim's fade has the same length, so waiting for one
  // covers both.
  return engine::tw::PopOut(bg, kPopSeconds);
}

void OverlayTools::Open(const std::string& panel, UIAnimType anim) {
  if (UICenter::instance) UICenter::instance->OpenPanel(panel, anim);
}

void OverlayTools::OpenNextAfterCash() {
  UICenter* ui = UICenter::instance;
  if (ui == nullptr) return;
  if (GameManager::instance && GameManager::instance->JudgeHasNew()) {
    ui->OpenPanel("NewFishPanel", UIAnimType::NONE);
    // IsCurrent tells whether the panel really came up; without this return the home screen would
    // open over it.
    if (ui->IsCurrent("NewFishPanel")) return;
    engine::Log::Error("OverlayTools: no new item screen; back to the home screen");
  }
  ui->OpenPanel("StartPanel", UIAnimType::NONE);
}

void OverlayTools::Video(const std::string& scene, std::function<void()> success, std::function<void()> failed,
                         int dollar_scene) {
  if (SDKManager::instance == nullptr) {
    engine::Log::Error("OverlayTools: no ads bridge for the video \"{}\"", scene);
    // Runs before Video returns, so a caller must have its own state ready before asking for a
    // video.
    if (failed) failed();
    return;
  }
  SDKManager::instance->ShowVideoAd(scene, std::move(success), std::move(failed), dollar_scene);
}

bool OverlayTools::Page(const std::string& page_scene) {
  return SDKManager::instance != nullptr && SDKManager::instance->ShowPage(page_scene);
}

bool OverlayTools::IsWebAddress(const std::string& url) {
  std::string lower;
  for (char c : url) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t rest = 0;
  if (lower.rfind("https://", 0) == 0)
    rest = 8;
  else if (lower.rfind("http://", 0) == 0)
    rest = 7;
  else
    return false;
  if (rest >= url.size() || url[rest] == '/') return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

bool OverlayTools::OpenAddress(const std::string& setting_key) {
  const std::string url = engine::Settings::Get(setting_key);
  if (!IsWebAddress(url)) {
    engine::Log::Error("refused to open the {} \"{}\": not an http(s) address", setting_key, url);
    return false;
  }
  CallAndroidBase::OpenURL(url);
  return true;
}
