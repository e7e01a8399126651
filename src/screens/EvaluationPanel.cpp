/*
 * Asks for a rating and leads to one of two follow-ups, each opened when the shrink animation
 * ends. Close zeroes get_dollar and lets OverlayTools pick the next panel; Rate opens the store
 * address, waits kRateDelay, and OnRateFinish then stores the bonus for GetDollarPanel.
 */
#include "screens/EvaluationPanel.h"

#include "data/PlayerDataManager.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "screens/OverlayTools.h"

using PD = PlayerDataManager;

void EvaluationPanel::InitPanel() {
  engine::Node* root = node();
  bg = root->Find("bg");
  dim_ = BindImage(root, "dim");
  if (engine::Node* stars = root->Find("bg/stars"))
    for (int i = 0; i < stars->ChildCount(); ++i) stars_.push_back(stars->GetChild(i));
  engine::Ref<EvaluationPanel> self(this);
  BindButton(root, "bg/btn_close", [self] {
    if (self) self->Close();
  });
  BindButton(root, "bg/btn_rate", [self] {
    if (self) self->Rate();
  });
}

void EvaluationPanel::OnEnable() {
  if (!isInit) return;
  if (bg) bg->SetLocalScale({0, 0, 0});
  OverlayTools::Grow(bg, dim_);
  // The stars pop in one after another once the content is up.
  for (size_t i = 0; i < stars_.size(); ++i) {
    engine::Node* star = stars_[i];
    // A tween left from an earlier show would go on scaling the star alongside the new one.
    engine::tw::Kill(star);
    star->SetLocalScale({0, 0, 0});
    // Each star waits 0.08 s longer than the one before, so the third starts 0.16 s after the
    // first.
    engine::tw::PopIn(star, engine::Vec3::One(), 0.25f)
        ->SetEase(engine::Ease::OUT_BACK)
        ->SetDelay(OverlayTools::kPopSeconds + 0.08f * static_cast<float>(i));
  }
}

void EvaluationPanel::Close() {
  if (GameManager::instance) GameManager::instance->get_dollar = 0;
  engine::Ref<EvaluationPanel> self(this);
  OverlayTools::Shrink(bg, dim_, [self] {
    if (self) OverlayTools::OpenNextAfterCash();
  });
}

void EvaluationPanel::Rate() {
  OverlayTools::OpenAddress("store_url");
  // Whether or not the store page opened, the bonus comes a second later.
  engine::Ref<EvaluationPanel> self(this);
  Invoke(kRateDelay, [self] {
    if (self) self->OnRateFinish();
  });
}

void EvaluationPanel::OnRateFinish() {
  GameManager* gm = GameManager::instance;
  // The source and the amount are both stored before GetDollarPanel opens.
  if (gm) gm->dollar_scene = kRateDollarScene;
  PD::SetIsFirstRate();
  if (gm) gm->get_dollar = kRateBonus;
  engine::Ref<EvaluationPanel> self(this);
  OverlayTools::Shrink(bg, dim_, [self] {
    if (self) OverlayTools::Open("GetDollarPanel", Pebblekit::UIAnimType::MINTOMAX);
  });
}
