/*
 * Counts down from 8 in steps of one second, waits half a second more and reports the video as
 * failed, about 8.5 s of game time after the overlay appears. CloseLoading stops the routine, so a
 * closed overlay makes no such report.
 */
#include "services/LoadingAd.h"

#include <string>

#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "services/SDKManager.h"

void LoadingAd::Awake() {
  // The count has its own text in the card; the caption beside it keeps its words.
  engine::Node* count = node()->Find(kCountPath);
  text = count ? count->GetComponent<engine::Text>() : nullptr;
  if (text == nullptr) engine::Log::Error("LoadingAd: no countdown text at \"{}\"", kCountPath);
}

void LoadingAd::OnEnable() {
  // Set before Show and the routine, which both read it.
  second = kSeconds;
  Show();
  StartCoroutine(JISHI());
}

void LoadingAd::Show() {
  if (text) text->text = std::to_string(second);
}

engine::Routine LoadingAd::JISHI() {
  while (second > 0) {
    co_await engine::Wait(1.f);
    second -= 1;
    Show();
  }
  co_await engine::Wait(kGrace);
  if (SDKManager::instance) SDKManager::instance->RewardVideoFailed();
}

void LoadingAd::CloseLoading() {
  StopAllCoroutines();
  node()->SetActive(false);
}
