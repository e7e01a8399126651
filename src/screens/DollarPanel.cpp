/*
 * Shows the cash balance and the countdown text held by GameManager, then hands over to StartPanel
 * once the content has shrunk away. InitPanel binds the nodes, and OnEnable rewrites both texts
 * and replays the grow animation. The close button and the end-of-event code both lead to Close,
 * which sets closing_; it stays set until the next OnEnable, so a DOLLAROVER that arrives during
 * the shrink does not start a second one.
 */
#include "screens/DollarPanel.h"

#include "data/PanelMethods.h"
#include "data/PlayerDataManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "screens/OverlayTools.h"

using PD = PlayerDataManager;

namespace {

constexpr const char* kNoTime = "00:00:00";

}  // namespace

void DollarPanel::InitPanel() {
  engine::Node* root = node();
  bg = root->Find("bg");
  dim_ = BindImage(root, "dim");
  engine::Ref<DollarPanel> self(this);
  BindButton(root, "bg/btn_close", [self] {
    if (self) self->Close(true);
  });
  dollar_text = BindText(root, "bg/value", OverlayTools::CashText("$", PD::current_dollar));
  timer_text = BindText(root, "bg/timer");
  WriteTimer();
}

void DollarPanel::OnEnable() {
  if (!isInit) return;
  closing_ = false;
  if (dollar_text) dollar_text->text = OverlayTools::CashText("$", PD::current_dollar);
  WriteTimer();
  if (bg) bg->SetLocalScale({0, 0, 0});
  OverlayTools::Grow(bg, dim_);
}

void DollarPanel::CallPanelMethod(int method, const Pebblekit::PanelArgs&) {
  switch (static_cast<DollarPanelMethod>(method)) {
    case DollarPanelMethod::DOLLARTIMERTEXT: ChangeDollarTimer(); break;
    case DollarPanelMethod::DOLLAROVER: DollarOver(); break;
    default: break;
  }
}

void DollarPanel::WriteTimer() {
  if (timer_text == nullptr) return;
  const GameManager* gm = GameManager::instance;
  // Once the event has run out the controller has no text left: show the clock at zero.
  timer_text->text = gm && gm->dollar_timer_text ? *gm->dollar_timer_text : kNoTime;
}

void DollarPanel::ChangeDollarTimer() {
  if (isInit) WriteTimer();
}

void DollarPanel::DollarOver() {
  // A hidden panel has nothing to close, and one already shrinking will open StartPanel by itself.
  if (!node()->activeInHierarchy() || closing_) return;
  CloseClick();
  Close(false);
}

void DollarPanel::Close(bool with_page) {
  closing_ = true;
  // Only the close button counts as a page visit; the event running out does not.
  if (with_page) OverlayTools::Page("factory");
  engine::Ref<DollarPanel> self(this);
  OverlayTools::Shrink(bg, dim_, [self] {
    if (self) OverlayTools::Open("StartPanel", Pebblekit::UIAnimType::NONE);
  });
}
