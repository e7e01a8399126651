#include "screens/NewFishPanel.h"

#include <nlohmann/json.hpp>

#include <any>

#include "data/GameLanguage.h"
#include "data/ItemIds.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/NodeTools.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "screens/ItemCues.h"
#include "services/MediaManager.h"
#include "services/SDKManager.h"

using Pebblekit::UIAnimType;
using Pebblekit::UICenter;
using PD = PlayerDataManager;

using Pebblekit::SetShown;
using Pebblekit::LayOut;

namespace {

constexpr int32_t kFirstNormal = ItemIds::kFirstNormal;
constexpr int32_t kFirstRare = ItemIds::kFirstRare;

const Config_Resources* RowOf(int32_t id) {
  const auto& list = LoadConfigData::_Config_ResourcesManager.GetList();
  const bool rare = id >= kFirstRare;
  const int32_t index = id - (rare ? kFirstRare : kFirstNormal);
  // An id below its start gives a negative index, as 0 does with -1001, and one past the list has
  // no row; callers get null for both.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

}  // namespace

void NewFishPanel::Load(const nlohmann::json& fields, engine::TemplateContext&) {
  // The present path is the fallback, so a layout without the field keeps the default.
  album_button_path_ = fields.value("album_button", album_button_path_);
}

void NewFishPanel::InitPanel() {
  LayOut(node());
  icon = BindImage(node(), "icon");
  if (icon) {
    icon_orgin = icon->node()->position();
    icon->node()->SetLocalScale({0, 0, 0});
  }
  bg = node()->Find("bg");
  item_sparkle = node()->Find("bg/item_sparkle");
  rainbow = node()->Find("bg/rainbow");
  fish_name = BindText(node(), "bg/fish_name");
  price = BindText(node(), "bg/price");
  price_multiple = BindText(node(), "bg/price_multiple");
  if (rainbow) rainbow->SetLocalScale({0, 0, 0});
  dim_ = BindImage(node(), "dim");
  if (bg) bg_group_ = bg->GetComponent<engine::CanvasGroup>();
  FadeBackdrop(0.f, 0.f);
}

// The dim and the card come in with the first item and go with the last one's flight, so the
// overlay never blinks out while the home screen takes over.
void NewFishPanel::FadeBackdrop(float to, float seconds) {
  // The value runs from 0 to 1 for both parts, but the dim is scaled by kDimAlpha: 1 gives the dim
  // 0.62 and the card full opacity. Zero seconds sets both at once, without a tween.
  if (dim_) {
    engine::tw::Kill(dim_->node());
    if (seconds <= 0) {
      dim_->color.a = to * kDimAlpha;
    } else {
      engine::tw::Fade(dim_, to * kDimAlpha, seconds);
    }
  }
  if (bg_group_) {
    if (seconds <= 0)
      bg_group_->alpha = to;
    else
      engine::tw::Fade(bg_group_, to, seconds);
  }
}

void NewFishPanel::Spin() {
  // The loop never ends by itself, so a running one is kept for the following items rather than
  // stacked with another. A full turn ends where it began, and the linear ease keeps the restart
  // from showing.
  if (rainbow == nullptr || (spin_ && spin_->IsActive())) return;
  spin_ = engine::tw::Rotate(rainbow, {0, 0, -360}, kSpinSeconds, engine::RotateMode::FAST_BEYOND_360)
              ->SetEase(engine::Ease::LINEAR)
              ->SetLoops(-1, engine::LoopType::RESTART);
}

void NewFishPanel::OnEnable() {
  if (!isInit) return;
  // The panel this one is shown over; the switch that shows it has not run its bookkeeping yet.
  const std::string under = UICenter::instance ? UICenter::instance->GetCurrentPanel().value_or("") : "";
  GameManager* gm = GameManager::instance;
  // Over a dig (a late opener of the home screen) the flights would hand the screen to the
  // home screen mid-dig: the finds stay pending for the next time the home screen shows.
  const bool over_dig = under == "GamePanel" || (gm && gm->isOnDig);
  // Without an icon there would be no flight, and so no completion to leave the panel by; that
  // case goes the way back too.
  if (icon && gm && gm->JudgeHasNew() && !over_dig) {
    SetNewFish();
    return;
  }
  // Nothing to show: the screen underneath takes over again, or its buttons would stay dead
  // under an overlay that is no longer there. Deferred, since the switch is still running.
  node()->SetActive(false);
  // Shown over ShopPanel, it returns there. With no panel known below, or only this one, it falls
  // back to StartPanel, which avoids reopening itself.
  const std::string back = under.empty() || under == "NewFishPanel" ? "StartPanel" : under;
  if (UICenter::instance)
    engine::Invoke(UICenter::instance->node(), 0.f, [back] {
      // Checked again when the call runs: if another panel has become current in the meantime, it
      // is left alone.
      if (UICenter::instance && UICenter::instance->IsCurrent("NewFishPanel"))
        UICenter::instance->OpenPanel(back, UIAnimType::NONE);
    });
}

void NewFishPanel::OnDisable() {
  // A flight cut short by a switch away must not hand the screen over later.
  if (icon) {
    engine::tw::Kill(icon->node());
    icon->node()->SetLocalScale({0, 0, 0});
    icon->node()->SetPosition(icon_orgin);
  }
  if (bg) engine::tw::Kill(bg);
  FadeBackdrop(0.f, 0.f);
}

engine::Node* NewFishPanel::AlbumButton() {
  // Looked up on first use and then kept; a failed lookup is tried again at the next call.
  if (btn_collection_trans == nullptr && UICenter::instance)
    btn_collection_trans = UICenter::instance->node()->Find(album_button_path_);
  return btn_collection_trans;
}

engine::Vec3 NewFishPanel::AlbumPosition() {
  engine::Node* b = AlbumButton();
  // With no button the icon flies to its own resting place. The move still completes, so the
  // sequence goes on.
  if (b == nullptr) return icon_orgin;
  if (auto* rt = b->GetComponent<engine::RectTransform>()) rt->anchoredPosition();
  return b->position();
}

void NewFishPanel::SetNewFish() {
  if (icon == nullptr || GameManager::instance == nullptr) return;
  current_fish_id = GameManager::instance->GetANewFish();
  icon->sprite = PD::GetItemIcon(current_fish_id);
  ItemCues::GoldenMark(icon->node(), current_fish_id >= kFirstRare, {115, 115}, 72);
  const Config_Resources* row = RowOf(current_fish_id);
  if (fish_name) fish_name->text = row ? GameLanguage::GetWords(row->name) : "";
  if (price) price->text = "+" + std::to_string(FirstPrice(current_fish_id));
  if (bg) {
    bg->SetActive(true);
    bg->SetLocalScale(engine::Vec3::One());
  }
  Spin();
  Decorate(true);
  if (bg_group_ == nullptr || bg_group_->alpha < 1.f) FadeBackdrop(1.f, kPopSeconds);
  engine::Node* n = icon->node();
  engine::tw::Kill(n);
  n->SetPosition(icon_orgin);
  n->SetLocalScale({0, 0, 0});
  PlayChain(PopAndFly(n));
}

// The pop and the flight. A switch away kills the icon's tweens (OnDisable), and so ends it.
engine::Routine NewFishPanel::PopAndFly(engine::Node* n) {
  co_await engine::tw::PopIn(n, engine::Vec3::One(), kPopSeconds);
  engine::tw::Scale(n, {kFlyScale, kFlyScale, 1}, kFlySeconds)->WhenCalm(engine::Calm::CUT);
  engine::TweenPtr flight = engine::tw::Move(n, AlbumPosition(), kFlySeconds);
  Decorate(false);
  if (!GameManager::instance || !GameManager::instance->JudgeHasNew()) FadeBackdrop(0.f, kFlySeconds);
  co_await flight;
  Landed();
}

void NewFishPanel::Landed() {
  ++flights_;
  PlayAudio("get_new_fish");
  engine::Node* n = icon->node();
  // Hidden before it is put back, so the icon is not seen jumping from the album button to the
  // middle.
  n->SetLocalScale({0, 0, 0});
  n->SetPosition(icon_orgin);
  Tell(StartPanelMethod::SHOWNEWCOLLECT);
  if (GameManager::instance && GameManager::instance->JudgeHasNew())
    SetNewFish();
  else
    Finish();
}

void NewFishPanel::Finish() {
  // StartPanel is opened first and only then told that a game can start.
  if (UICenter::instance) UICenter::instance->OpenPanel("StartPanel", UIAnimType::NONE);
  Tell(StartPanelMethod::CANSTARTGAME);
}

// The glow and the sparkles swell with the icon and fade as it flies off.
void NewFishPanel::Decorate(bool on) {
  for (engine::Node* d : {rainbow, item_sparkle}) {
    if (d == nullptr) continue;
    d->SetActive(true);
    if (on)
      engine::tw::PopIn(d, engine::Vec3::One(), kPopSeconds);
    else
      engine::tw::PopOut(d, kFlySeconds);
  }
}

int64_t NewFishPanel::FirstPrice(int32_t id) {
  const Config_Resources* row = RowOf(id);
  if (row == nullptr) return 0;
  // The same row serves both kinds: 1003 pays its normal price and 10003 its rare one.
  return id >= kFirstRare ? row->rare_first_price : row->normal_first_price;
}

void NewFishPanel::GetCoin() {
  SetShown(item_sparkle, false);
  const bool rare = current_fish_id >= kFirstRare;
  const int32_t index = current_fish_id - (rare ? kFirstRare : kFirstNormal);
  const std::vector<uint8_t>& list = rare ? PD::rare_item_picture : PD::normal_item_picture;
  // Paid here, the entry counts as collected, so the album does not pay it a second time.
  const bool waiting = index >= 0 && static_cast<size_t>(index) < list.size() && list[static_cast<size_t>(index)] == 1;
  if (waiting) {
    // Paid and marked paid in one commit, or a kill between pays the entry twice.
    PD::Commit([&] {
      PD::ChangeCoin(FirstPrice(current_fish_id));
      if (rare)
        PD::RefreshGoldenPicture(index, 2);
      else
        PD::RefreshNormalPicture(index, 2);
      if (PD::new_fish_count > 0) PD::new_fish_count -= 1;
    });
    if (UICenter::instance)
      UICenter::instance->CallPanelMethod("CollectionPanel", PanelCode(CollectionPanelMethod::COLLECTED), {std::any(current_fish_id)});
  }
  PlayChain(AwardFlight());
}

// The card goes, then the icon flies to the album; the next item, or the home screen, follows.
engine::Routine NewFishPanel::AwardFlight() {
  if (bg) co_await engine::tw::PopOut(bg, kBackSeconds);
  SetShown(item_sparkle, false);
  SetShown(rainbow, false);
  if (icon == nullptr) {
    Finish();
    co_return;
  }
  engine::Node* n = icon->node();
  engine::tw::Kill(n);
  engine::tw::Scale(n, {kFlyScale, kFlyScale, 1}, kFlySeconds)->WhenCalm(engine::Calm::CUT);
  co_await engine::tw::Move(n, AlbumPosition(), kFlySeconds);
  Tell(StartPanelMethod::SHOWCOIN);
  n->SetActive(false);
  n->SetPosition(icon_orgin);
  n->SetLocalScale(engine::Vec3::One());
  n->SetActive(true);
  OpenClick();
  if (GameManager::instance && GameManager::instance->JudgeHasNew())
    SetNewFish();
  else
    Finish();
  Tell(StartPanelMethod::COLLECTANIM);
}

void NewFishPanel::GetCoinByVideo() {
  if (SDKManager::instance == nullptr) {
    OpenClick();
    return;
  }
  engine::Ref<NewFishPanel> self(this);
  // Kept from the time of the request, because the item on screen may have changed when the video
  // ends; the extra is paid only if both ids match.
  const int32_t id = current_fish_id;
  SDKManager::instance->ShowVideoAd(
      "unlock",
      [self, id] {
        if (!self) return;
        // The extra multiples, only while the plain award is still there to be paid.
        const bool rare = id >= kFirstRare;
        const int32_t index = id - (rare ? kFirstRare : kFirstNormal);
        const auto& list = rare ? PD::rare_item_picture : PD::normal_item_picture;
        if (self->current_fish_id == id && index >= 0 && static_cast<size_t>(index) < list.size() &&
            list[static_cast<size_t>(index)] == 1)
          PD::ChangeCoin(FirstPrice(id) * (self->current_price_multiple - 1));
        self->GetCoin();
      },
      [self] {
        if (self) self->OpenClick();
      });
}

void NewFishPanel::PlayAudio(const std::string& name) {
  if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
}

void NewFishPanel::Tell(StartPanelMethod method) {
  if (UICenter::instance) UICenter::instance->CallPanelMethod("StartPanel", PanelCode(method), {});
}
