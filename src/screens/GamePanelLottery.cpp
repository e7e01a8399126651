/*
 * Runs the prize wheel that comes before a dig: a sector is drawn first and the wheel is then
 * turned to match it, so the animation has no say in the result. JudgeTuntable picks the four- or
 * five-sector face and fills item_list and anglar, so it has to run before ShowLottery. From there
 * one routine chain spins, applies the prize, blinks the highlight, shrinks the wheel and starts
 * the game. The click gate is shut as the chain starts and opened just before StartGame. With no
 * wheel node the chain still draws, awards and starts the game.
 */
#include "data/Config_GameLottery.h"
#include "data/LoadConfigData.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Camera.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/GroundManager.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"

namespace {
constexpr int kMaxTicks = 7;
constexpr float kTickSeconds = 0.1f;
// Compared inclusively: a balance of 800 cents can still draw the last sector, 801 cannot.
constexpr int32_t kDollarCapCents = 800;
}  // namespace

// Lays the weights end to end as closed ranges: weights 10 and 20 become 0 to 10 and 10 to 30.
// Neighbours share an edge value, which FindSector settles.
std::vector<Pebblekit::LotteryItem> GamePanel::BuildItemList(const std::vector<const Config_GameLottery*>& rows,
                                                             bool dollar) {
  std::vector<Pebblekit::LotteryItem> list;
  // The four-sector wheel leaves out the last row; the empty test keeps size() - 1 from wrapping
  // to a huge unsigned count.
  const size_t n = dollar || rows.empty() ? rows.size() : rows.size() - 1;
  int32_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const int32_t weight = dollar ? rows[i]->non_orginal : rows[i]->orginal;
    list.push_back({static_cast<int32_t>(i), sum, sum + weight, rows[i]->id});
    sum += weight;
  }
  return list;
}

// The first match wins, so a shared edge belongs to the earlier sector: with 0 to 10 and 10 to 30,
// the value 10 gives the first. The result points into the list and is good only while the list is
// unchanged.
const Pebblekit::LotteryItem* GamePanel::FindSector(const std::vector<Pebblekit::LotteryItem>& list, int32_t v) {
  for (const auto& item : list)
    if (item.min <= v && v <= item.max) return &item;
  return nullptr;
}

int32_t GamePanel::DrawLotteryValue() const {
  if (item_list.empty()) return 0;
  const int32_t balance = PlayerDataManager::DollarCents(PlayerDataManager::current_dollar);
  int32_t v = 0;
  // The draw is fixed only on the dollar wheel and at or below the cap, once enough spins have
  // gone by without a dollar or at step 7 exactly.
  const bool forced = PlayerDataManager::isDollar && balance <= kDollarCapCents &&
                      (PlayerDataManager::non_dollar_count >= PlayerDataManager::dollar_bottom ||
                       PlayerDataManager::teach_process == 7);
  if (forced) {
    // The last sector's upper edge, which belongs to that sector alone as long as its weight is
    // above zero.
    v = item_list.back().max;
  } else {
    // Above the cap the last sector cannot be drawn.
    const size_t last = balance <= kDollarCapCents || item_list.size() < 2 ? item_list.size() - 1 : item_list.size() - 2;
    v = engine::Random::Range(0, item_list[last].max);
  }
  // Comes last so that it overrides both the forced and the random value.
  if (PlayerDataManager::teach_process <= 6) v = 1;
  return v;
}

void GamePanel::JudgeTuntable() {
  turntable = node()->Find("turntable");
  if (turntable == nullptr) {
    engine::Log::Error("GamePanel: no wheel \"turntable\"");
    return;
  }
  engine::Node* face4 = turntable->Find("divider_bar_4");
  engine::Node* face5 = turntable->Find("divider_bar_5");
  std::vector<const Config_GameLottery*> rows;
  for (const auto& row : LoadConfigData::_Config_GameLotteryManager.GetList()) rows.push_back(row.get());
  if (PlayerDataManager::isDollar) {
    dollar_icon = node()->Find("dollar");
    dollar_text = BindText(node(), "dollar/Text");
    if (dollar_icon) dollar_pos = dollar_icon->localPosition();
    if (face4) face4->SetActive(false);
    turntable_body = face5;
    turntable->SetLocalEulerAngles({0, 0, 0});
    item_list = BuildItemList(rows, true);
    // 360 / 5 degrees a sector, against 360 / 4 = 90 on the other face. The landing angle, its
    // offset and the highlight's turn are all built on this, so it must match the face shown.
    anglar = 72;
  } else {
    if (face5) face5->SetActive(false);
    turntable_body = face4;
    item_list = BuildItemList(rows, false);
    anglar = 90;
  }
  if (turntable_body) {
    turntable_body->SetActive(true);
    turntable_tlit = BindImage(turntable_body, "tlit");
  } else {
    turntable_tlit = nullptr;
    engine::Log::Error("GamePanel: the wheel has no face for {} sectors", anglar == 72 ? 5 : 4);
  }
}

void GamePanel::ShowLottery() {
  CloseClick();
  if (GameManager::instance) GameManager::instance->isOnWheel = true;
  if (turntable == nullptr) {
    LotteryBeforeGame();
    return;
  }
  // The last spin left the highlight faded out and turned to its sector. ShowLanding adds to the
  // present angle, so without this reset the turns would pile up.
  if (turntable_tlit) {
    turntable_tlit->color = engine::Color{1, 1, 1, 1};
    turntable_tlit->node()->SetLocalEulerAngles({0, 0, 0});
    turntable_tlit->node()->SetActive(false);
  }
  turntable->SetLocalEulerAngles({0, 0, 0});
  turntable->SetActive(true);
  PlayChain(GrowThenSpin());
}

engine::Routine GamePanel::GrowThenSpin() {
  co_await engine::tw::PopIn(turntable, engine::Vec3::One(), 0.3f);
  // Named: GCC 12 destroys a routine made inside the co_await expression twice.
  auto spin = SpinToTheDig();
  co_await spin;
}

void GamePanel::LotteryBeforeGame() { PlayChain(SpinToTheDig()); }

engine::Routine GamePanel::SpinToTheDig() {
  // The cross-fade that showed the panel ends as the wheel appears and reopens the gate.
  CloseClick();
  const auto [index, prize] = DrawSector();
  last_sector_ = index;
  // Stops the wheel at least 5 degrees inside the sector's edges: -67 to -5 for 72-degree sectors,
  // -85 to -5 for 90.
  const int32_t offset = engine::Random::Range(5 - anglar, -5);
  if (turntable) {
    tick_timer_ = 0;
    ticks_ = 0;
    // Named: GCC 12 destroys a lambda that owns something twice when it is made inside co_await.
    auto tick = [self = engine::Ref<GamePanel>(this)] {
      if (self) self->TickSpin();
    };
    co_await engine::tw::LocalRotate(turntable, {0, 0, LandingAngle(anglar, index, offset)}, 2.f,
                                     engine::RotateMode::FAST_BEYOND_360)
        ->SetEase(engine::Ease::OUT_EXPO)
        ->OnUpdate(tick);
  }
  // The prize takes effect here, ahead of the blink and of StartGame, so the dig begins with its
  // effects already set.
  ShowLanding(index, prize);
  if (turntable_tlit)
    co_await engine::tw::Fade(turntable_tlit, 0.f, 0.2f)->SetLoops(5, engine::LoopType::YOYO)->SetEase(engine::Ease::LINEAR);
  if (turntable) co_await engine::tw::PopOut(turntable, 0.3f);
  if (turntable) turntable->SetActive(false);
  if (turntable_tlit) turntable_tlit->node()->SetActive(false);
  OpenClick();
  if (GameManager::instance) GameManager::instance->StartGame();
  PlaceGameProcess(prize);
}

// Returns the sector's position on the wheel and the prize id, which are different numbers. A
// value outside the ranges falls back to the first sector, and an empty list gives 0 and 0, a
// prize without effect.
std::pair<int32_t, int32_t> GamePanel::DrawSector() const {
  const int32_t v = DrawLotteryValue();
  const Pebblekit::LotteryItem* won = FindSector(item_list, v);
  if (won == nullptr) {
    engine::Log::Error("GamePanel: wheel value {} is in no sector", v);
    won = item_list.empty() ? nullptr : &item_list.front();
  }
  return {won ? won->id : 0, won ? won->item_id : 0};
}

// Runs on each update of the spin. The timer restarts from zero instead of keeping the remainder,
// so with 0.03 s frames a tick comes every 0.12 s and the seventh, the last, at about 0.84 s of
// the two-second spin.
void GamePanel::TickSpin() {
  tick_timer_ += engine::Time::deltaTime();
  if (tick_timer_ > kTickSeconds && ticks_ < kMaxTicks) {
    PlayAudio("mouseOver");
    tick_timer_ = 0;
    ++ticks_;
  }
}

void GamePanel::ShowLanding(int32_t index, int32_t prize) {
  if (turntable_tlit) {
    engine::Node* t = turntable_tlit->node();
    const engine::Vec3 e = t->localEulerAngles();
    // The highlight at rest lies on sector 1, so on the 90-degree face index 0 turns it by 90,
    // index 1 by 0 and index 3 by -180.
    t->SetLocalEulerAngles({e.x, e.y, e.z + static_cast<float>((1 - index) * anglar)});
    t->SetActive(true);
  }
  GetLotteryAward(prize);
  PlayAudio("over");
}

void GamePanel::PlaceGameProcess(int32_t prize) {
  if (game_process == nullptr) return;
  const float driller_y = PlayerManager::instance ? PlayerManager::instance->node()->position().y : 0.f;
  game_process->SetPosition(WorldToCanvas({0, driller_y, 0}));
  float offset = 0;
  // Prize 4 changes the camera size in GetLotteryAward, so the bar needs its own offset there.
  if (GameManager::instance)
    offset = prize == 4 ? GameManager::instance->game_process_offset_5 : GameManager::instance->game_process_offset;
  engine::Vec3 p = game_process->localPosition();
  p.y += offset;
  game_process->SetLocalPosition(p);
  game_process->SetActive(true);
}

// Clears what the previous prize set before applying the new one, so effects never add up. An id
// outside 1 to 5 leaves just the cleared state.
void GamePanel::GetLotteryAward(int id) {
  last_prize_ = id;
  GameManager* gm = GameManager::instance;
  PlayerManager* pm = PlayerManager::instance;
  if (gm) {
    gm->get_dollar = 0;
    gm->lottery_weight = 0;
    gm->lottery_oil = 0;
  }
  if (pm) {
    pm->visual_field = 1;
    pm->isSprint = false;
    pm->isHasDollar = false;
  }
  engine::Node* badge = nullptr;
  switch (id) {
    case 1:
      if (gm) gm->lottery_weight = 0.5f;
      badge = lottery_rare;
      break;
    case 2:
      if (gm) gm->lottery_oil = 0.5f;
      badge = lottery_garbage;
      break;
    case 3:
      if (pm) pm->isSprint = true;
      badge = lottery_income;
      break;
    case 4:
      if (pm) pm->visual_field = 2;
      if (engine::Camera* cam = engine::Camera::main(); cam && gm) engine::tw::CameraSize(cam, gm->screen_size_5, 0.3f);
      break;
    case 5:
      if (pm) pm->isHasDollar = true;
      PlayerDataManager::non_dollar_count = 0;
      if (dollar_text) dollar_text->text.clear();
      break;
    default:
      break;
  }
  // Prizes 1 to 3 bring the forced draw one spin nearer, prize 5 starts the count again, and prize
  // 4 leaves it alone.
  if (id >= 1 && id <= 3) {
    if (badge) badge->SetActive(true);
    if (PlayerDataManager::isDollar) PlayerDataManager::non_dollar_count += 1;
  }
  if (GroundManager::instance) GroundManager::instance->ChangeDollar();
}
