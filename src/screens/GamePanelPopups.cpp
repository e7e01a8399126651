/*
 * Runs two pop-ups of the dig screen: the offer to revive, and the box that gives a robot for a
 * rewarded video. Each Init method finds the nodes and binds the buttons, and must run before its
 * Show method. Showing shuts the click gate, grows the card and opens the gate again; closing
 * shrinks the card first and only then tells PlayerManager how to go on. Video answers come back
 * through callbacks, where success moves the pop-up on and failure just reopens the gate, leaving
 * the offer standing.
 */
#include "data/GameLanguage.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"
#include "services/SDKManager.h"

namespace {

constexpr int32_t kWordOutOfFuel = 238;
constexpr int32_t kWordCargoFull = 276;

// A rewarded video through the bridge; without one the request fails at once.
void RequestVideo(const std::string& scene, std::function<void()> success, std::function<void()> failed) {
  // The failure callback has to run here too, as the callers reopen the click gate in it.
  if (SDKManager::instance == nullptr) {
    engine::Log::Error("GamePanel: no ads bridge for \"{}\"", scene);
    if (failed) failed();
    return;
  }
  SDKManager::instance->ShowVideoAd(scene, std::move(success), std::move(failed));
}

}  // namespace

void GamePanel::InitRevive() {
  revive_panel = node()->Find("revive");
  if (revive_panel == nullptr) {
    engine::Log::Error("GamePanel: no revive pop-up");
    return;
  }
  revive_bg = revive_panel->Find("bg");
  revive_close = revive_panel->Find("btn_close");
  if (revive_close) revive_close->SetActive(false);
  revive_panel->SetActive(false);
  // The handlers keep this Ref and test it before use, because a video can answer long after the
  // tap.
  engine::Ref<GamePanel> self(this);
  BindButton(revive_bg, "btn_revive", [self] {
    if (!self) return;
    RequestVideo(
        "gold*4",
        // The gate stays shut through the shrink: the pop-up's own end opens it.
        [self] {
          if (self) self->HideRevive(true);
        },
        [self] {
          if (self) self->OpenClick();
        });
  });
  if (revive_close) BindButton(revive_close, nullptr, [self] {
      if (self) self->HideRevive(false);
    });
}

// Fuel wins when both have run out: oil 0 with weight 0 gives the fuel words, oil 30 with weight 0
// the cargo words. Oil 30 with weight 5 left gives the fuel words as well, so cargo is named only
// when it alone is used up.
int32_t GamePanel::ReviveTitleWord(int32_t oil, int32_t weight_left) {
  return oil <= 0 || weight_left > 0 ? kWordOutOfFuel : kWordCargoFull;
}

void GamePanel::ShowRevive() {
  CloseClick();
  if (revive_panel == nullptr) {
    HideRevive(false);
    return;
  }
  // The card names what ended the step, read from the driller as it stopped.
  if (engine::Node* title = revive_bg ? revive_bg->Find("title") : nullptr)
    if (auto* text = title->GetComponent<engine::Text>(); text && PlayerManager::instance)
      text->text = GameLanguage::GetWords(
          ReviveTitleWord(PlayerManager::instance->CURRENT_OIL, PlayerManager::instance->CURRENT_WEIGHT));
  revive_panel->SetActive(true);
  // Arms HideRevive for this offer; left true from the last one, it would make both buttons do
  // nothing.
  revive_decided_ = false;
  if (revive_close) revive_close->SetActive(false);
  PlayChain(ReviveIn());
}

// Opens the gate and brings in the close button only once the card has full size, so the offer
// cannot be turned down while it is still growing.
engine::Routine GamePanel::ReviveIn() {
  if (revive_bg) {
    revive_bg->SetLocalScale({0, 0, 0});
    co_await engine::tw::PopIn(revive_bg, engine::Vec3::One(), 0.3f);
  }
  OpenClick();
  if (revive_close) revive_close->SetActive(true);
}

void GamePanel::HideRevive(bool isRevive) {
  // One answer per offer: a bought revive cannot be undone by a tap on the close button, and
  // the close button goes at once, not at the end of the shrink.
  if (revive_decided_) return;
  revive_decided_ = true;
  CloseClick();
  if (revive_close) revive_close->SetActive(false);
  PlayChain(ReviveOut(isRevive));
}

engine::Routine GamePanel::ReviveOut(bool isRevive) {
  if (revive_bg) co_await engine::tw::PopOut(revive_bg, 0.3f);
  // Opened before Revive or NoneRevive runs, so that if either of them shuts the gate again, this
  // routine does not undo it.
  OpenClick();
  if (PlayerManager::instance) {
    if (isRevive)
      PlayerManager::instance->Revive();
    else
      PlayerManager::instance->NoneRevive();
  }
  if (revive_close) revive_close->SetActive(false);
  if (revive_panel) revive_panel->SetActive(false);
}

void GamePanel::InitBoxPanel() {
  get_box = node()->Find("get_box");
  if (get_box == nullptr) {
    engine::Log::Error("GamePanel: no box pop-up");
    return;
  }
  // PopIn grows the box from this zero scale the first time it is shown.
  get_box->SetLocalScale({0, 0, 0});
  get_box->SetActive(false);
  box_anim = get_box->Find("box");
  box_award_icon = BindImage(get_box, "box/top_open/icon");
  // The icon's rest position, kept because AwardRise moves it; BoxOut puts it back from here.
  if (box_award_icon) box_award_icon_pos = box_award_icon->node()->localPosition();
  box_close = get_box->Find("btn_close");
  engine::Ref<GamePanel> self(this);
  BindButton(get_box, "btn_close", [self] {
    if (self) self->HideBoxPanel();
  });
  BindButton(get_box, "btn_get", [self] {
    if (!self) return;
    RequestVideo(
        "character",
        [self] {
          if (self) self->GetBoxAward();
        },
        [self] {
          if (self) self->OpenClick();
        });
  });
  SetBoxOpen(false);
}

void GamePanel::ShowBoxPanel() {
  CloseClick();
  if (box_close) box_close->SetActive(false);
  // Without the node the closing path still runs, so CalcGold is reached and the gate is opened.
  if (get_box == nullptr) {
    HideBoxPanel();
    return;
  }
  get_box->SetActive(true);
  PlayChain(BoxIn());
  engine::Ref<GamePanel> self(this);
  // The card is grown and clickable after 0.4 s, but the close button follows only at 1 s, so the
  // video button stands alone for a moment.
  Invoke(1.f, [self] {
    if (self && self->box_close) self->box_close->SetActive(true);
  });
}

engine::Routine GamePanel::BoxIn() {
  co_await engine::tw::PopIn(get_box, engine::Vec3::One(), 0.4f);
  OpenClick();
}

// Gives the first robot not yet owned, in the order golden, boom, wind: a player with just the
// golden one gets the boom robot. With all three owned nothing is awarded, yet the box opens and
// closes as usual.
void GamePanel::GetBoxAward() {
  struct Robot {
    bool owned;
    std::shared_ptr<engine::Sprite> picture;
    void (*award)();
  };
  const Robot robots[] = {{PlayerDataManager::has_golden_robot, role_2, &PlayerDataManager::GetRole2},
                          {PlayerDataManager::has_boom_robot, role_3, &PlayerDataManager::GetRole3},
                          {PlayerDataManager::has_wind_robot, role_4, &PlayerDataManager::GetRole4}};
  for (const Robot& r : robots) {
    if (r.owned) continue;
    if (box_award_icon && r.picture) box_award_icon->sprite = r.picture;
    r.award();
    break;
  }
  SetBoxOpen(true);
  if (Pebblekit::UICenter::instance)
    Pebblekit::UICenter::instance->CallPanelMethod("StartPanel", PanelCode(StartPanelMethod::SHOWSHOPPOINT), {});
  PlayAudio("get_new_fish");
  // Leaves the open box on view for 1.2 s before the award starts to rise.
  Invoke(1.2f, [this] { BoxAnim(); });
}

void GamePanel::BoxAnim() {
  if (box_award_icon == nullptr) {
    HideBoxPanel();
    return;
  }
  PlayChain(AwardRise());
}

engine::Routine GamePanel::AwardRise() {
  engine::Node* icon = box_award_icon->node();
  const float rest_y = box_award_icon_pos.y;
  // Both targets count from the stored rest height, not from each other: a rest height of 10 goes
  // up to 150 and then sinks to 130.
  co_await engine::tw::LocalMoveY(icon, rest_y + 140.f, 0.5f);
  co_await engine::tw::LocalMoveY(icon, rest_y + 120.f, 1.f);
  // Named: GCC 12 destroys a routine made inside the co_await expression twice.
  auto close = BoxOut();
  co_await close;
}

void GamePanel::HideBoxPanel() { PlayChain(BoxOut()); }

// Both ways of closing, the button and the end of the award, finish here, and CalcGold is called
// from here. The icon and lid are put back after the shrink, when the change can no longer be
// seen.
engine::Routine GamePanel::BoxOut() {
  if (get_box) co_await engine::tw::PopOut(get_box, 0.4f);
  OpenClick();
  if (box_award_icon) box_award_icon->node()->SetLocalPosition(box_award_icon_pos);
  if (PlayerManager::instance) PlayerManager::instance->CalcGold();
  SetBoxOpen(false);
  if (get_box) get_box->SetActive(false);
}

// The box's two states: the closed chest, or the open one with the award rising out of it.
void GamePanel::SetBoxOpen(bool open) {
  if (box_anim == nullptr) return;
  if (engine::Node* shut = box_anim->Find("top_close")) shut->SetActive(!open);
  if (engine::Node* lid = box_anim->Find("top_open")) lid->SetActive(open);
  if (!open) return;
  // With calm motion the box goes straight to its full size; otherwise it starts at 1.1 and
  // springs back.
  if (engine::Tween::calm()) {
    box_anim->SetLocalScale(engine::Vec3::One());
    return;
  }
  box_anim->SetLocalScale({1.1f, 1.1f, 1});
  engine::tw::Scale(box_anim, engine::Vec3::One(), 0.3f)->SetEase(engine::Ease::OUT_BACK);
}
