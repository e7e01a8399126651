/*
 * Pays out offline income, multiplied, after a video ad, and plays a burst of coins towards a
 * target. Refresh fixes the amount and the multiple; a successful video leads to OnVideoSuccess,
 * which pays the award, and then the card shrinks, the coins fly, and the first to land ends the
 * burst and opens StartPanel. The close button skips award and burst and goes home after the
 * shrink. Payment is made before the animation starts, so the flying coins are only for show.
 */
#include "screens/TreasureChestPanel.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/PanelMethods.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/Tools.h"
#include "framework/UICenter.h"
#include "screens/OverlayTools.h"
#include "services/MediaManager.h"

using PD = PlayerDataManager;

namespace {

void PlayAudio(const std::string& name) {
  if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
}

void TellHome(StartPanelMethod method) {
  if (Pebblekit::UICenter::instance) Pebblekit::UICenter::instance->CallPanelMethod("StartPanel", PanelCode(method), {});
}

}  // namespace

// Rounds odd multiples up and holds a floor of 2: 3 gives 4, 4 stays 4, 0 and -3 give 2.
int32_t TreasureChestPanel::EvenMultiple(int32_t award_multiple) {
  int32_t m = award_multiple;
  if (m % 2 != 0) m += 1;
  return m < 2 ? 2 : m;
}

int64_t TreasureChestPanel::BaseAmount(int32_t seconds, int32_t income_per_minute) {
  if (seconds <= 0 || income_per_minute <= 0) return 0;
  // Widened before multiplying, so the product cannot overflow 32 bits. The division comes last
  // and truncates: 90 s at 50 a minute is 4500 / 60 = 75, while dividing first would give 1 * 50.
  return static_cast<int64_t>(seconds) * income_per_minute / 60;
}

void TreasureChestPanel::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  if (!fields.contains("start_coin_transform")) return;
  const std::string path = fields["start_coin_transform"].get<std::string>();
  // The target is looked up in a deferred call, so ctx, captured by reference, has to live until
  // then. Without the field the target stays null and the coins end their flight where they are.
  ctx.Later([this, &ctx, path] {
    start_coin_transform = ctx.Find(path);
    if (start_coin_transform == nullptr) ctx.Fail("TreasureChestPanel: no coin target at \"" + path + "\"");
  });
}

void TreasureChestPanel::InitPanel() {
  engine::Node* root = node();
  bg = root->Find("bg");
  dim_ = BindImage(root, "dim");
  multiple_text = BindText(root, "bg/btn_get/multiple/Text");
  coin_text = BindText(root, "bg/coin");
  BindText(root, "bg/btn_get/Text", GameLanguage::GetWords(58));
  chest_closed_ = root->Find("bg/chest/closed");
  chest_open_ = root->Find("bg/chest/open");
  coins_parent_ = root->Find("coins");
  coins.clear();
  if (coins_parent_) {
    for (int i = 0; i < coins_parent_->ChildCount(); ++i) coins.push_back(coins_parent_->GetChild(i));
    coins_parent_->SetActive(false);
  } else {
    engine::Log::Error("TreasureChestPanel: no coins for the burst");
  }
  engine::Ref<TreasureChestPanel> self(this);
  BindButton(root, "bg/btn_close", [self] {
    if (self) self->Close();
  });
  BindButton(root, "bg/btn_get", [self] {
    if (self) self->OnBtnGetClick();
  });
  Refresh();
}

void TreasureChestPanel::OnEnable() {
  if (!isInit) return;
  // The award only changes when it is paid, but a stale amount must never be paid twice.
  Refresh();
  SetChestOpen(false);
  if (bg) bg->SetLocalScale({0, 0, 0});
  OverlayTools::Grow(bg, dim_);
}

// The labels show and OnVideoSuccess pays the same temp_coin and multiple, so the two agree.
void TreasureChestPanel::Refresh() {
  multiple = EvenMultiple(PD::GetMaxLevelCoinMutiple());
  temp_coin = BaseAmount(PD::logout_award_time, PD::offline_income);
  if (multiple_text) multiple_text->text = GameLanguage::Format(UNIT_MULTIPLE, {std::to_string(multiple)});
  if (coin_text) coin_text->text = Pebblekit::Tools::GetCoinString(temp_coin);
}

void TreasureChestPanel::SetChestOpen(bool open) {
  if (chest_closed_) chest_closed_->SetActive(!open);
  if (chest_open_) chest_open_->SetActive(open);
}

void TreasureChestPanel::Close() {
  TellHome(StartPanelMethod::JUDGELOGOUTAWARD);
  PlayChain(ShrinkThenHome());
}

engine::Routine TreasureChestPanel::ShrinkThenHome() {
  co_await OverlayTools::Shrink(bg, dim_);
  OverlayTools::Open("StartPanel", Pebblekit::UIAnimType::NONE);
}

void TreasureChestPanel::OnBtnGetClick() {
  engine::Ref<TreasureChestPanel> self(this);
  OverlayTools::Video(
      "gold*3",
      [self] {
        if (self) self->OnVideoSuccess();
      },
      [self] {
        if (self) self->OpenClick();
      });
}

void TreasureChestPanel::OnVideoSuccess() {
  // The award and its reset in one commit: a kill between must not pay the chest twice.
  PD::Commit([&] {
    PD::ChangeCoin(temp_coin * multiple);
    PD::ResetLogoutAwardTime();
  });
  // Sent after the commit, so that whatever StartPanel does in answer finds the award time already
  // reset.
  TellHome(StartPanelMethod::JUDGELOGOUTAWARD);
  PlayAudio("get_new_fish");
  SetChestOpen(true);
  PlayChain(ShrinkThenBurst());
}

engine::Routine TreasureChestPanel::ShrinkThenBurst() {
  co_await OverlayTools::Shrink(bg, dim_);
  ShowCoinAnim();
}

void TreasureChestPanel::ShowCoinAnim() {
  first_coin_home_ = false;
  if (coins.empty()) {
    // Without coins to fly, the burst is over at once.
    OnFirstCoinHome();
    return;
  }
  if (coins_parent_) coins_parent_->SetActive(true);
  in_flight_ = static_cast<int>(coins.size());
  for (int i = 0; i < static_cast<int>(coins.size()); ++i) FlyCoin(i);
}

void TreasureChestPanel::FlyCoin(int i) {
  engine::Node* coin = coins[i];
  const float r = engine::Random::Range(-10.f, 10.1f);
  // Spreads the coins 36 degrees apart with up to about 10 degrees of jitter, then turns degrees
  // into radians: coin 0 points near 36, coin 4 near 180. Ten coins fill the circle, and an
  // eleventh would fly near the first.
  const float angle = (36.f * static_cast<float>(i + 1) - r) * 0.01744f;
  const engine::Vec3 here = node()->localPosition();
  const float z = coin->localPosition().z;
  const engine::Vec3 out{here.x + kBurstRadius * std::cos(angle), here.y + kBurstRadius * std::sin(angle), z};
  coin->SetActive(true);
  PlayChain(CoinFlight(coin, out));
}

engine::Routine TreasureChestPanel::CoinFlight(engine::Node* coin, engine::Vec3 out) {
  co_await engine::tw::LocalMove(coin, out, 0.2f);
  // Drawn in 2D: the half turn about y shows as the coin's width flipping.
  auto flip = [ref = engine::Ref<engine::Node>(coin)] {
    // Width follows the cosine of the turn: 1 at 0 degrees, 0 at 90 and -1 at 180, so the coin
    // ends mirrored until ResetCoin sets its scale back.
    if (ref) ref->SetLocalScale({std::cos(ref->localEulerAngles().y * 0.0174533f), 1, 1});
  };
  co_await engine::tw::LocalRotate(coin, {0, -180, 0}, 0.3f, engine::RotateMode::FAST_BEYOND_360)->OnUpdate(flip);
  // Read after the first two legs, so the coin heads for where the target is by then.
  const engine::Vec3 target = start_coin_transform ? start_coin_transform->position() : coin->position();
  co_await engine::tw::Move(coin, target, 0.3f);
  ResetCoin(coin);
  // These two tests cover a flight that gets here after the burst has ended: the count stays at 0
  // and OnFirstCoinHome does not run twice.
  if (in_flight_ > 0) in_flight_ -= 1;
  if (!first_coin_home_) {
    first_coin_home_ = true;
    OnFirstCoinHome();
  }
}

void TreasureChestPanel::ResetCoin(engine::Node* coin) {
  // Killed before the resets, or a running tween would write over them.
  engine::tw::Kill(coin);
  coin->SetActive(false);
  coin->SetLocalPosition({0, 0, coin->localPosition().z});
  coin->SetLocalEulerAngles({0, 0, 0});
  coin->SetLocalScale(engine::Vec3::One());
}

void TreasureChestPanel::OnFirstCoinHome() {
  // Hiding the parent would freeze the other coins wherever they are; put them all back first.
  for (engine::Node* coin : coins) ResetCoin(coin);
  in_flight_ = 0;
  if (coins_parent_) coins_parent_->SetActive(false);
  PlayAudio("gold");
  TellHome(StartPanelMethod::SHOWCOIN);
  OverlayTools::Open("StartPanel", Pebblekit::UIAnimType::NONE);
}
