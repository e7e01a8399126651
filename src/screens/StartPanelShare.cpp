#include "data/PlayerDataManager.h"
#include "engine/Settings.h"
#include "game/GameManager.h"
#include "screens/StartPanel.h"
#include "services/AndroidHost.h"
#include "services/CallAndroidBase.h"

using PD = PlayerDataManager;

std::string StartPanel::ShareText() {
  return "Let's play Delvora and win $10! " + engine::Settings::Get("install_link");
}

void StartPanel::ShareBtnPress() {
  OpenClick();
  if (isProcessing) return;
  StartCoroutine(ShareScreenshot());
}

engine::Routine StartPanel::ShareScreenshot() {
  isProcessing = true;
  co_await engine::EndOfFrame();
  co_await engine::Wait(kShareDelay);
  if (!StillHome()) {
    isProcessing = false;
    co_return;
  }
  // Without a host (a bare scene) there is no chooser to wait for.
  if (AndroidHost::Current() != nullptr) {
    CloseClick();
    CallAndroidBase::ShareText(ShareText());
    co_await engine::Wait(kChooserWait);
  }
  // The chooser and the app picked in it take the focus away until the player comes back.
  auto focused = [this] { return isFocus; };
  co_await engine::Until(focused);
  isProcessing = false;
  if (PD::isDollar && PD::isFirstShare) {
    PayFirstShare();
    co_return;
  }
  // A panel opened over the home screen meanwhile owns the taps until it closes.
  if (StillHome()) OpenClick();
}

void StartPanel::PayFirstShare() {
  if (GameManager::instance) GameManager::instance->dollar_scene = kShareDollarScene;
  if (share_dollar_icon) share_dollar_icon->SetActive(false);
  PD::SetIsFirstShare();
  if (GameManager::instance) GameManager::instance->get_dollar = kFirstShareDollar;
  // Away from home the payment waits for the next show's first pop-up, which opens it.
  if (StillHome()) OpenDollarPanel();
}
