/*
 * Shows the pending cash amount held in GameManager and settles it in one of two ways: a completed
 * video adds it to the player's saved dollars, while closing drops it. Both ways end in
 * CloseAndGoOn, which shrinks the content and then opens whatever comes next. The panel keeps no
 * copy of the amount, so get_dollar has to be set before the panel is shown.
 */
#include "screens/GetDollarPanel.h"

#include "data/GameLanguage.h"
#include "data/PanelMethods.h"
#include "data/PlayerDataManager.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/OverlayTools.h"
#include "services/MediaManager.h"

using PD = PlayerDataManager;

void GetDollarPanel::InitPanel() {
  engine::Node* root = node();
  bg = root->Find("bg");
  dim_ = BindImage(root, "dim");
  // The handlers hold a Ref and test it, so a callback that outlives the panel does nothing to it.
  engine::Ref<GetDollarPanel> self(this);
  BindButton(root, "bg/btn_close", [self] {
    if (self) self->OnBtnCloseClick();
  });
  BindButton(root, "bg/btn_get", [self] {
    if (self) self->OnBtnGetClick();
  });
  text_get_dollar = BindText(root, "bg/value");
  BindText(root, "bg/btn_get/Text", GameLanguage::GetWords(58));
  teach_7 = root->Find("bg/teach_7");
}

void GetDollarPanel::OnEnable() {
  if (!isInit) return;
  const float amount = GameManager::instance ? GameManager::instance->get_dollar : 0.f;
  if (text_get_dollar) text_get_dollar->text = OverlayTools::CashText("+$", amount);
  if (bg) bg->SetLocalScale({0, 0, 0});
  OverlayTools::Grow(bg, dim_);
  if (teach_7) {
    const bool on = PD::teach_process == kCashTeachStep;
    teach_7->SetActive(on);
    if (on) {
      // The pulse loops without end, so one left from an earlier show is stopped and the scale put
      // back to 1; otherwise the new pulse would start from a mid-swing size.
      engine::tw::Kill(teach_7);
      teach_7->SetLocalScale(engine::Vec3::One());
      engine::tw::Scale(teach_7, 1.08f, 0.5f)->SetEase(engine::Ease::IN_OUT_SINE)->SetLoops(-1, engine::LoopType::YOYO);
    }
  }
}

void GetDollarPanel::OnDisable() {
  // Torn down with the scene is not a hide the player saw.
  if (!isInit || IsDestroyed() || Pebblekit::UICenter::instance == nullptr) return;
  if (PD::teach_process != kCashTeachStep) return;
  // The step is finished before JUDGETEACH is sent, so StartPanel judges the tutorial with this
  // step already behind it.
  PD::FinishATeach();
  Pebblekit::UICenter::instance->CallPanelMethod("StartPanel", PanelCode(StartPanelMethod::JUDGETEACH), {});
}

void GetDollarPanel::OnBtnCloseClick() {
  if (GameManager* gm = GameManager::instance) {
    gm->dollar_scene = 0;
    gm->get_dollar = 0;
  }
  CloseAndGoOn();
}

void GetDollarPanel::OnBtnGetClick() {
  engine::Ref<GetDollarPanel> self(this);
  // The request says which way the amount came; once it is taken the way is forgotten.
  OverlayTools::Video(
      "dollar",
      [self] {
        if (self) self->OnVideoSuccess();
        // Outside the test on self, so dollar_scene is cleared even when the panel is gone by the
        // time the video succeeds.
        if (GameManager::instance) GameManager::instance->dollar_scene = 0;
      },
      [self] {
        // The amount is left pending here, so the player can try the video again or close.
        if (self) self->OpenClick();
      },
      GameManager::instance ? GameManager::instance->dollar_scene : 0);
}

void GetDollarPanel::OnVideoSuccess() {
  if (MediaManager::intance) MediaManager::intance->PlayAudio("gold");
  GameManager* gm = GameManager::instance;
  // Only a positive amount is saved, and get_dollar is zeroed below, so a repeated success would
  // add nothing.
  if (gm && gm->get_dollar > 0) PD::SaveCurrentDollar(gm->get_dollar);
  if (Pebblekit::UICenter::instance)
    Pebblekit::UICenter::instance->CallPanelMethod("StartPanel", PanelCode(StartPanelMethod::SHOWDOLLAR), {});
  if (gm) gm->get_dollar = 0;
  CloseAndGoOn();
}

void GetDollarPanel::CloseAndGoOn() {
  engine::Ref<GetDollarPanel> self(this);
  OverlayTools::Shrink(bg, dim_, [self] {
    if (self) OverlayTools::OpenNextAfterCash();
  });
}
