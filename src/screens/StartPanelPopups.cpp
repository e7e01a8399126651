/*
 * Decides which pop-up a show of the home screen opens first, and keeps the cash-event button, its
 * timer and its balance up to date. ShowFirstPopup passes the player data and the game
 * controller's state to FirstPopup, then either frees the screen or schedules an opener through
 * OpenWhileHome, which asks StillHome once the delay is over. The cash nodes are bound by
 * JudgeDollar, so the methods that update them check their pointers first.
 */
#include <cstdio>

#include "framework/NodeTools.h"
#include "framework/UICenter.h"
#include "data/PlayerDataManager.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "screens/StartPanel.h"

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;
using PD = PlayerDataManager;

using Pebblekit::SetShown;

namespace {

constexpr float kCollectPop = 1.3f;
// A cash-event window is counted as a rating prompt from this many digs on.
constexpr int32_t kDigsBeforeRating = 5;

// The album button pops and shows its "new" mark at the top.
engine::Routine AlbumPop(engine::Node* button, engine::Node* mark) {
  // The mark appears only after the growth has finished; the shrink back is started but not waited
  // for.
  co_await engine::tw::Scale(button, kCollectPop, 0.2f)->WhenCalm(engine::Calm::STILL);
  SetShown(mark, true);
  engine::tw::Scale(button, 1.f, 0.1f)->WhenCalm(engine::Calm::STILL);
}

}  // namespace

// No navigator counts as being home, and no game controller as not digging, so delayed openers
// still run in a bare scene.
bool StartPanel::StillHome() const {
  const bool home = UICenter::instance == nullptr || UICenter::instance->IsCurrent(node()->name());
  const bool digging = GameManager::instance && GameManager::instance->isOnDig;
  return home && !digging;
}

void StartPanel::OpenWhileHome(float delay, std::function<void()> open) {
  Invoke(delay, [this, open = std::move(open)] {
    if (StillHome()) open();
    else SetShown(mark, false);
  });
}

// Order is priority: an unpaid 0.49 during the cash event wins over a new item, which wins over
// rating. Outside the event neither cash nor rating applies, so a count of 9 with nothing new
// gives NONE.
StartPanel::Popup StartPanel::FirstPopup(bool isDollar, float get_dollar, bool has_new, int32_t non_rate_count) {
  if (isDollar && get_dollar > 0) return Popup::DOLLAR;
  if (has_new) return Popup::NEW_FISH;
  if (isDollar && non_rate_count >= kDigsBeforeRating) return Popup::RATE;
  return Popup::NONE;
}

void StartPanel::ShowFirstPopup() {
  GameManager* gm = GameManager::instance;
  const Popup p = FirstPopup(PD::isDollar, gm ? gm->get_dollar : 0.f, gm && gm->JudgeHasNew(), PD::non_rate_count);
  // The mark stays up until the opener runs, and each opener drops it before opening its panel.
  auto when_still_home = [this](void (StartPanel::*open)()) { OpenWhileHome(kOpenerDelay, [this, open] { (this->*open)(); }); };
  switch (p) {
    case Popup::DOLLAR: when_still_home(&StartPanel::OpenDollarPanel); break;
    case Popup::NEW_FISH: when_still_home(&StartPanel::OpenNewFishPanel); break;
    case Popup::RATE: when_still_home(&StartPanel::OpenRatePanel); break;
    case Popup::NONE:
      SetShown(mark, false);
      isStart = true;
      break;
  }
}

void StartPanel::OpenDollarPanel() {
  SetShown(mark, false);
  isStart = true;
  OpenFromHome("GetDollarPanel", UIAnimType::SUPERIMPOSED);
}

void StartPanel::OpenNewFishPanel() {
  SetShown(mark, false);
  isStart = true;
  OpenFromHome("NewFishPanel", UIAnimType::SUPERIMPOSED);
}

void StartPanel::OpenRatePanel() {
  SetShown(mark, false);
  isStart = true;
  // Cleared before the panel is opened, so the next prompt has to wait for the count to build up
  // again.
  PD::SetNonRateCount(0);
  OpenFromHome("EvaluationPanel", UIAnimType::SUPERIMPOSED);
}

void StartPanel::ShowCollectNew() {
  if (btn_collection == nullptr) return;
  engine::Node* b = btn_collection->node();
  // Stops a pop still running, so two scale tweens do not pull at the button. The targets are
  // absolute, so a repeated pop still ends at 1.
  engine::tw::Kill(b);
  PlayChain(AlbumPop(b, collection_new));
}

std::string StartPanel::DollarText(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "$%.2f", static_cast<double>(value));
  return buf;
}

void StartPanel::JudgeDollar() {
  // May be called repeatedly: once the button is bound, later calls return here. If the button was
  // not found, the next call tries again.
  if (!PD::isDollar || btn_dollar != nullptr) return;
  engine::Node* root = node();
  btn_dollar = BindButton(root, "btn_dollar", [this] {
    if (PD::teach_process == 8) FinishTeachStep(teach_8);
    OpenFromHome("DollarPanel", UIAnimType::SUPERIMPOSED);
  });
  if (btn_dollar == nullptr) return;
  if (engine::Button* share = BindButton(root, "btn_share", [this] { ShareBtnPress(); })) btn_share = share->node();
  if (PD::teach_process > 6) {
    btn_dollar->node()->SetActive(true);
    SetShown(btn_share, true);
  }
  const GameManager* gm = GameManager::instance;
  text_dollar_timer = BindText(root, "btn_dollar/timer", gm ? gm->dollar_timer_text.value_or("") : "");
  text_dollar = BindText(root, "btn_dollar/current_dollar", DollarText(PD::current_dollar));
  share_dollar_icon = root->Find("btn_share/Image");
  // A bonus paid in an earlier session is not promised again.
  SetShown(share_dollar_icon, PD::isFirstShare);
}

void StartPanel::ChangeDollarTimer() {
  if (btn_dollar == nullptr || text_dollar_timer == nullptr || GameManager::instance == nullptr) return;
  text_dollar_timer->text = GameManager::instance->dollar_timer_text.value_or("");
}

void StartPanel::DollarOver() {
  // The button is only hidden and its pointer kept, so ShowCashButton can still reach it and
  // JudgeDollar does not bind it twice.
  if (btn_dollar) btn_dollar->node()->SetActive(false);
}

void StartPanel::ShowDollar() {
  if (btn_dollar && text_dollar) text_dollar->text = DollarText(PD::current_dollar);
}

void StartPanel::ShowCashButton(bool on) {
  if (PD::isDollar && btn_dollar) btn_dollar->node()->SetActive(on);
}
