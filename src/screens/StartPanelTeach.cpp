/*
 * Fits the home screen to the tutorial step held in PlayerDataManager::teach_process: which hint
 * is up and which buttons show. BindTeach has to run first, since it finds the hint nodes that
 * JudgeTeach switches on. When the upgrade hint is tapped, its step is finished, JudgeTeach reads
 * the step afresh and the click gate opens again, in that order. CoinUpgrade ends the same step by
 * the same path.
 */
#include "data/PlayerDataManager.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/NodeTools.h"
#include "screens/StartPanel.h"

using PD = PlayerDataManager;

using Pebblekit::SetShown;

namespace {

constexpr float kHintSlide = 2.f;
constexpr float kCloseGrow = 0.3f;
constexpr float kHandBob = 26.f;

void SetShown(engine::Button* b, bool on) {
  if (b) b->node()->SetActive(on);
}

// The hint slides in, its close label grows, then it takes taps.
engine::Routine SlideInUpgradeHint(engine::Button* hint, engine::Node* close) {
  // Taps come last: the hint can be dismissed only after 2 s of sliding and 0.3 s of label growth,
  // or after the slide alone when there is no label.
  co_await engine::tw::LocalMoveY(hint->node(), 0.f, kHintSlide);
  if (close) co_await engine::tw::PopIn(close, engine::Vec3::One(), kCloseGrow);
  hint->interactable = true;
}

}  // namespace

void StartPanel::BindTeach() {
  engine::Node* root = node();
  teach_3 = root->Find("teach_3");
  teach_4 = root->Find("teach_4");
  teach_5 = root->Find("teach_5");
  teach_6 = root->Find("teach_6");
  teach_8 = root->Find("teach_8");
  teach_2 = BindButton(
      root, "teach_2",
      [this] {
        FinishTeachStep(teach_2 ? teach_2->node() : nullptr);
        JudgeTeach();
        OpenClick();
      },
      false);
  teach_2_close = root->Find("teach_2/close_text");
  if (teach_2) teach_2->interactable = false;
  if (teach_2_close) teach_2_close->SetLocalScale({0, 0, 0});
}

void StartPanel::FinishTeachStep(engine::Node* hint) {
  SetShown(hint, false);
  PD::FinishATeach();
}

// A hint's hand (its child "hand") bobs towards what it points at while the hint is up.
void StartPanel::ShowHint(engine::Node* hint, bool on) {
  if (hint == nullptr) return;
  hint->SetActive(on);
  engine::Node* hand = hint->Find("hand");
  if (!on || hand == nullptr) return;
  // try_emplace stores the hand's position on the first show and returns that same one later.
  // Reading the live position each time would let the hand creep: with rest y 100, a bob cut off
  // at 113 would next run to 139 instead of 126.
  auto rest = hand_rest_.try_emplace(hand, hand->localPosition()).first->second;
  engine::tw::Kill(hand);
  hand->SetLocalPosition(rest);
  engine::tw::LocalMoveY(hand, rest.y + kHandBob, 0.45f)
      ->SetEase(engine::Ease::IN_OUT_SINE)
      ->SetLoops(-1, engine::LoopType::YOYO);
}

void StartPanel::JudgeTeach() {
  // Steps 3 and 7 fall to the default, so only the dig prompt is refreshed for them. A case sets
  // just what it names: step 5, for one, leaves btn_shop as it was.
  const int32_t step = PD::teach_process;
  engine::Node* hint_2 = teach_2 ? teach_2->node() : nullptr;
  switch (step) {
    case 0:
      SetShown(Level, false);
      SetShown(depth_text ? depth_text->node() : nullptr, false);
      SetShown(btn_collection, false);
      SetShown(btn_turntable, false);
      SetShown(btn_auto, false);
      SetShown(btn_shop, false);
      break;
    case 1: {
      if (hint_2) {
        hint_2->SetActive(true);
        PlayChain(SlideInUpgradeHint(teach_2, teach_2_close));
        ShowHint(hint_2, true);
      }
      SetShown(depth_text ? depth_text->node() : nullptr, true);
      SetShown(Level, true);
      SetShown(btn_collection, false);
      SetShown(btn_turntable, false);
      SetShown(btn_auto, false);
      SetShown(btn_shop, false);
      break;
    }
    case 2:
      ShowHint(teach_3, true);
      SetShown(btn_collection, true);
      SetShown(btn_turntable, false);
      SetShown(btn_auto, false);
      SetShown(btn_shop, false);
      break;
    case 4:
      ShowHint(teach_4, true);
      SetShown(btn_turntable, false);
      SetShown(btn_auto, false);
      SetShown(btn_shop, true);
      break;
    case 5:
      ShowHint(teach_5, true);
      SetShown(btn_turntable, false);
      SetShown(btn_auto, true);
      break;
    case 6:
      ShowHint(teach_6, true);
      SetShown(btn_turntable, true);
      break;
    case 8:
      if (PD::isDollar) {
        ShowHint(teach_8, true);
        SetShown(btn_share, true);
        ShowCashButton(true);
      }
      break;
    default: break;
  }
  if (step == 0 || step == 1 || step == 2 || step == 4 || step == 5 || step == 6) ShowCashButton(false);
  // One prompt at a time: the hints of the upgrade and turntable steps sit where "TAP TO DIG" is.
  const bool hint_up = (step >= 1 && step <= 6 && step != 3) || (step == 8 && PD::isDollar);
  // hint_up is false at steps 0, 3 and 7, and at step 8 unless isDollar is set, so the dig prompt
  // shows then.
  SetShown(tap_hint_, !hint_up);
}
