/*
 * Counts up what a dig brought in and hands over the coins. ClacGold sends one icon flying per
 * item, waits until all have landed, credits the total, stores the records and then lets
 * OfferCollect bring in the buttons. The coins are thus already paid before a button can be
 * tapped: the plain button only closes the results, and the video button adds the difference up to
 * its higher multiple. temp_coin_count holds the dig's sum before any multiple and must stay
 * intact until a collect, which resets it and sends the coin fountain to the counter.
 */
#include <cmath>
#include <string>

#include "data/Config_Resources.h"
#include "data/ItemIds.h"
#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "data/LifetimeStats.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "game/DigReplay.h"
#include "game/GameManager.h"
#include "game/GroundManager.h"
#include "game/ObjectPool.h"
#include "screens/ItemCues.h"
#include "screens/GamePanel.h"
#include "services/SDKManager.h"

namespace {
constexpr int kPaceThreshold = 10;
constexpr int kFallbackRow = ItemIds::kFirstNormal;
constexpr float kIconTop = 300.f;
}  // namespace

// Up to 10 items fly at an easy pace; from 11 on, both the gaps and the flights are shorter so
// that a big haul does not drag.
GamePanel::Pace GamePanel::StartPace(int total_count) {
  if (total_count <= kPaceThreshold) return {0.1f, 0.4f};
  return {0.08f, 0.15f};
}

// Slows the last four items of a large haul, counted across both lists. It runs after an item's
// wait, so the longer wait reaches the next item but the longer flight this one. With 12 items,
// numbers 9 to 12 fly for 0.30, 0.45, 0.60 and 0.75 s, and numbers 10 to 12 wait 0.18, 0.28 and
// 0.38 s.
void GamePanel::SlowDown(Pace& pace, int total_count, int counted) {
  if (total_count >= kPaceThreshold + 1 && counted > total_count - 4) {
    pace.wait += 0.1f;
    pace.flight += 0.15f;
  }
}

// A rare item has no price row of its own: its id is mapped to the normal item's row and the rare
// price is read there. An unknown id is logged and priced from the fallback row, or at 0 if that
// is missing too.
int64_t GamePanel::ItemPrice(int32_t item_id, bool rare) {
  const auto& table = LoadConfigData::_Config_ResourcesManager;
  const int32_t row_id = rare ? ItemIds::NormalOf(item_id) : item_id;
  const Config_Resources* row = table.GetData(row_id);
  if (row == nullptr) {
    engine::Log::Error("{}", row_id);
    row = table.GetData(kFallbackRow);
    if (row == nullptr) return 0;
  }
  return rare ? row->rare_price : row->normal_price;
}

// Takes the lists by value because the routine is suspended many times and needs its own copies
// throughout.
engine::Routine GamePanel::ClacGold(std::vector<int32_t> normal_list, std::vector<int32_t> rare_list) {
  results_running_ = true;
  if (btn_watch_again) btn_watch_again->node()->SetActive(false);
  collected_ = false;
  if (get_gold_text) get_gold_text->node()->SetActive(true);
  if (depth_text) depth_text->node()->SetActive(true);
  const int total = static_cast<int>(normal_list.size() + rare_list.size());
  Pace pace = StartPace(total);
  // Set to the full count before the first launch. Counting up at each launch instead could touch
  // zero between two items.
  in_flight_ = total;
  int counted = 0;
  coin_multiple = PlayerDataManager::GetGoldenDrillCount() ? 2 : 1;
  int32_t depth = 0;
  if (GameManager::instance) {
    depth = GameManager::instance->depth;
    // Zeroed once read; the local copy serves the text, the record and the statistics below.
    GameManager::instance->depth = 0;
  }
  if (depth_text) depth_text->text = GameLanguage::GetWords(81) + "\n" + std::to_string(depth) + GameLanguage::GetWords(56);
  PlayAudio("over");
  if (coin_settlement) coin_settlement->node()->SetActive(true);
  const bool new_best_depth = PlayerDataManager::SetBestDepth(depth);
  if (coin_settlement) PlayChain(FadeInResults(new_best_depth));
  // The fade takes 1 s, and a new depth record then needs time for its badge, so the items start
  // 0.8 s later.
  co_await engine::Wait(new_best_depth ? 1.8f : 1.f);
  for (int32_t id : normal_list) {
    co_await engine::Wait(pace.wait);
    SlowDown(pace, total, ++counted);
    FlyItemIcon(id, false, pace.flight);
  }
  if (depth_rainbow) depth_rainbow->SetActive(false);
  for (int32_t id : rare_list) {
    co_await engine::Wait(pace.wait);
    SlowDown(pace, total, ++counted);
    FlyItemIcon(id, true, pace.flight);
  }
  if (GameManager::instance) GameManager::instance->RegisterNewFish();
  while (in_flight_ > 0) co_await engine::Wait(0.1f);
  // Must wait for the last launch, as FlyItemIcon builds the sum. Only the balance gets the
  // multiple: the statistics, the replay and the coin record take the plain sum, so a golden drill
  // does not inflate them.
  PlayerDataManager::ChangeCoin(temp_coin_count * coin_multiple);
  LifetimeStats::EndDig(depth, temp_coin_count, static_cast<int64_t>(normal_list.size()),
                        static_cast<int64_t>(rare_list.size()), engine::Time::unscaledTime());
  const bool recorded = DigReplay::Get().DigEnded(depth, normal_list, rare_list, temp_coin_count);
  if (btn_watch_again) btn_watch_again->node()->SetActive(recorded && DigReplay::Get().CanWatchAgain());
  if (PlayerDataManager::SetBestCoin(temp_coin_count)) {
    PlayAudio("zhang");
    if (depth_rainbow) depth_rainbow->SetActive(true);
    BadgePop(coin_best);
    co_await engine::Wait(0.8f);
  } else {
    co_await engine::NextFrame();
  }
  // No collect until the offer is final: the video button's multiple is raised only after its
  // grow-in (with a golden drill), and a tap before that would credit the old one.
  CloseClick();
  PlayChain(OfferCollect());
  results_running_ = false;
}

// Played next to ClacGold, not awaited by it; the pause there is what leaves room for it.
engine::Routine GamePanel::FadeInResults(bool new_best_depth) {
  co_await engine::tw::Fade(coin_settlement, 1.f, 1.f);
  if (!new_best_depth) co_return;
  PlayAudio("zhang");
  if (depth_rainbow) depth_rainbow->SetActive(true);
  BadgePop(depth_best);
}

void GamePanel::FlyItemIcon(int32_t item_id, bool rare, float flight) {
  OnVibrate(50);
  const int64_t price = ItemPrice(item_id, rare);
  // The sum grows at launch but is shown at landing, so it can run ahead of the icons: if items
  // worth 10 and 20 are both in the air, the first landing already shows 30.
  temp_coin_count += price;
  PlayAudio("mouseOver");
  engine::Node* icon = ObjectPool::instance ? ObjectPool::instance->CreateObject("fish_icon", start_fish_icon, node())
                                            : nullptr;
  if (icon == nullptr) {
    engine::Log::Error("GamePanel: no fish_icon for item {}", item_id);
    // The item still has to count as landed, after the same flight time, or ClacGold would wait
    // forever for in_flight_ to reach zero.
    Invoke(flight, [this] { ItemLanded(); });
    return;
  }
  icon->SetLocalScale(engine::Vec3::One());
  // Pooled icons come back with the picture of their last use: a missing one shows none.
  if (auto* image = icon->GetComponent<engine::Image>()) {
    image->sprite = PlayerDataManager::GetItemIcon(item_id);
    if (!image->sprite) engine::Log::Error("GamePanel: no icon for item {}", item_id);
  }
  ItemCues::GoldenMark(icon, rare, {50, 50}, 48);
  if (engine::Node* t = icon->Find("Text"))
    if (auto* text = t->GetComponent<engine::Text>()) text->text = "+" + std::to_string(price);
  PlayChain(ItemIconFlight(icon, flight));
}

engine::Routine GamePanel::ItemIconFlight(engine::Node* icon, float flight) {
  co_await engine::tw::LocalMoveY(icon, kIconTop, flight);
  if (ObjectPool::instance) ObjectPool::instance->ReturnObject(icon);
  ItemLanded();
}

void GamePanel::ItemLanded() {
  ShowGetCoinText(temp_coin_count);
  --in_flight_;
}

void GamePanel::BadgePop(engine::Node* badge) {
  if (badge == nullptr) return;
  badge->SetActive(true);
  badge->SetLocalScale({5, 5, 1});
  engine::tw::PopIn(badge, engine::Vec3::One(), 0.3f);
}

void GamePanel::BindWatchAgain(engine::Node* get) {
  btn_watch_again = BindButton(
      get, "btn_watch_again",
      [] { DigReplay::Get().WatchAgain(); },
      true, true);
}

engine::Routine GamePanel::OfferCollect() {
  if (btn_multiple_get) {
    engine::Node* b = btn_multiple_get->node();
    b->SetActive(true);
    b->SetLocalScale({0, 0, 0});
    co_await engine::tw::PopIn(b, engine::Vec3::One(), 0.3f);
  }
  // Not awaited, so the plain button grows while the routine carries on.
  if (btn_normal_get) engine::tw::PopIn(btn_normal_get->node(), engine::Vec3::One(), 0.3f);
  // Without a golden drill the offer is final at this point. With one, the gate stays shut until
  // the raised multiple is written on the button.
  if (coin_multiple != 2) {
    OpenClick();
    co_return;
  }
  video_mutiple += 2;
  if (item_gold_drill && btn_multiple_get) {
    // The drill's icon flies onto the video button, which swells as it lands.
    item_gold_drill->SetActive(true);
    engine::Node* b = btn_multiple_get->node();
    co_await engine::tw::Move(item_gold_drill, b->position(), 0.6f);
    item_gold_drill->SetActive(false);
    // Goes back to the rare badge's place while hidden, ready for the next flight.
    if (lottery_rare) item_gold_drill->SetPosition(lottery_rare->position());
    co_await engine::tw::Scale(b, engine::Vec3{1.2f, 1.2f, 1}, 0.25f)->WhenCalm(engine::Calm::STILL);
    co_await engine::tw::Scale(b, engine::Vec3::One(), 0.25f)->WhenCalm(engine::Calm::STILL);
  }
  ShowGetCoinText(temp_coin_count);
  if (multiple_text) multiple_text->text = GameLanguage::Format(UNIT_MULTIPLE, {std::to_string(video_mutiple)});
  if (btn_get_text) btn_get_text->SetActive(true);
  OpenClick();
}

// Fits the layout to 80 units a digit: 12345 gives a width of 400, the icon at x -265 and the
// record badge at x 200. From get_gold_max_width on, the layout keeps its last fit and only the
// digits change.
void GamePanel::ShowGetCoinText(int64_t value) {
  const std::string digits = std::to_string(value);
  const float w = 80.f * static_cast<float>(digits.size());
  if (get_gold_max_width > w) {
    if (get_gold_width) get_gold_width->sizeDelta = {w, 240};
    if (get_gold_icon) get_gold_icon->SetLocalPosition({-w * 0.5f - 65.f, 0, 0});
    if (coin_best) coin_best->SetLocalPosition({w * 0.5f, 50, 0});
  }
  if (get_gold_text) get_gold_text->text = digits;
}

void GamePanel::OnBtnMutipleGetClick() {
  if (collected_) return;
  engine::Ref<GamePanel> self(this);
  auto success = [self] {
    // Tested again because the answer comes later than the tap, and the dig may have been
    // collected by then.
    if (!self || self->collected_) return;
    // ClacGold has already paid the sum times coin_multiple, so only the rest is due: with a sum
    // of 100, a paid multiple of 2 and a video multiple of 5, 300 is added to the 200. It has to
    // come before OnBtnGetClick, which zeroes the sum.
    const int64_t extra = self->temp_coin_count * static_cast<int64_t>(self->video_mutiple - self->coin_multiple);
    PlayerDataManager::ChangeCoin(extra);
    self->OnBtnGetClick(true);
  };
  auto failed = [self] {
    if (self) self->OpenClick();
  };
  if (SDKManager::instance == nullptr) {
    engine::Log::Error("GamePanel: no ads bridge for the video multiple");
    failed();
    return;
  }
  SDKManager::instance->ShowVideoAd("gold*2", success, failed);
}

void GamePanel::OnBtnGetClick(bool isClear) {
  // One collect per dig, whichever button took it.
  if (collected_) return;
  collected_ = true;
  if (GroundManager::instance) GroundManager::instance->OnRefreshGround();
  temp_coin_count = 0;
  if (coin_settlement) engine::tw::Fade(coin_settlement, 0.f, 0.5f);
  if (get_gold_text) get_gold_text->node()->SetActive(false);
  if (depth_text) depth_text->node()->SetActive(false);
  first_coin_home_ = false;
  for (int k = 0; k < static_cast<int>(coins.size()); ++k) FountainCoin(k);
  PlayerDataManager::RefreshCoinMutiple(isClear);
}

// One coin's trip: out to its place on the ring, a half turn, then to the coin counter. The panel
// is tested again after the waits, since it may be gone while the coin is in the air.
engine::Routine GamePanel::FlyCoin(engine::Ref<GamePanel> panel, engine::Node* coin, engine::Vec3 out, float z) {
  co_await engine::tw::LocalMove(coin, out, 0.2f);
  engine::Ref<engine::Node> ref(coin);
  // The engine draws in 2D: the half turn about y shows as the coin's width flipping.
  auto flip = [ref] {
    if (!ref) return;
    // Angle 0 gives the full width, -90 none and -180 a mirrored coin.
    const float c = std::cos(ref->localEulerAngles().y * 0.0174533f);
    ref->SetLocalScale({c, 1, 1});
  };
  co_await engine::tw::LocalRotate(coin, {0, -180, 0}, 0.3f, engine::RotateMode::FAST_BEYOND_360)
      ->WhenCalm(engine::Calm::STILL)
      ->OnUpdate(flip);
  if (!panel) co_return;
  const engine::Vec3 target = panel->coin_text ? panel->coin_text->node()->position() : coin->position();
  co_await engine::tw::Move(coin, target, 0.3f);
  coin->SetActive(false);
  // Undoes the move, the half turn and the mirrored scale, since the same nodes are used again for
  // the next collect.
  coin->SetLocalPosition({0, 0, z});
  coin->SetLocalEulerAngles({0, 0, 0});
  coin->SetLocalScale(engine::Vec3::One());
  // Every coin gets here, but only the first to arrive may set off the closing steps.
  if (panel && !panel->first_coin_home_) {
    panel->first_coin_home_ = true;
    panel->OnFirstCoinHome();
  }
}

void GamePanel::FountainCoin(int k) {
  engine::Node* coin = coins[k];
  const float r = engine::Random::Range(-10.f, 10.1f);
  // Ten coins at 36-degree steps fill a circle, and the shift of about 10 degrees either way is
  // too small to make neighbours overlap. For k = 0 and no shift the coin goes to 36 degrees,
  // about 324 across and 235 along y from the panel's position.
  const float theta = (36.f * (k + 1) - r) * 0.01744f;
  const engine::Vec3 here = node()->localPosition();
  const float z = coin->localPosition().z;
  coin->SetActive(true);
  const engine::Vec3 out{here.x + 400.f * std::cos(theta), here.y + 400.f * std::sin(theta), z};
  engine::StartRoutine(nullptr, FlyCoin(engine::Ref<GamePanel>(this), coin, out, z));
}

// Hands over to the start screen. The coin counter is called up first, and only when ShowCoin
// reports back is the number cleared, the results node hidden and StartPanel opened.
void GamePanel::OnFirstCoinHome() {
  if (Pebblekit::UICenter::instance)
    Pebblekit::UICenter::instance->CallPanelMethod("StartPanel", PanelCode(StartPanelMethod::SHOWCOIN), {});
  PlayAudio("gold");
  engine::Ref<GamePanel> self(this);
  ShowCoin(true, [self] {
    if (!self) return;
    self->ShowGetCoinText(0);
    if (self->coin_settlement) self->coin_settlement->node()->SetActive(false);
    if (Pebblekit::UICenter::instance)
      Pebblekit::UICenter::instance->OpenPanel("StartPanel", Pebblekit::UIAnimType::LEFTTORIGHT);
  });
}
