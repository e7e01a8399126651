// The driller at work: what the drill does to a tile, pick-ups, the skills, the sprint,
// the golden rush and the automatic descent.
#include <string>

#include "data/ItemIds.h"
#include "data/LifetimeStats.h"
#include "engine/render/Camera.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/AutoPilot.h"
#include "game/DepthBands.h"
#include "game/DigHost.h"
#include "game/DrillerRules.h"
#include "game/GroundManager.h"
#include "game/Motion.h"
#include "game/ObjectPool.h"
#include "game/PlayerManager.h"
#include "game/TileData.h"

using Pebblekit::Coordinates;

namespace {
// Must equal kDown in PlayerManager.cpp, whose codes arrive here as dir.
constexpr int kDown = 1;
constexpr float kIconRise = 4.f;
constexpr float kIconTime = 0.6f;
constexpr float kFlyerTime = 0.5f;
}  // namespace

// Screen y runs down and canvas y runs up, so y is flipped: with a canvas height of 1920, screen y
// 300 becomes 1620. CanvasToWorld undoes the same flip. Without a camera both pass x and y through
// unchanged.
engine::Vec2 PlayerManager::WorldToCanvas(engine::Vec3 world) {
  engine::Camera* cam = engine::Camera::main();
  if (cam == nullptr) return world.xy();
  const engine::Vec2 s = cam->WorldToScreen(world);  // y down from the top
  return {s.x, cam->CanvasHeight() - s.y};
}

engine::Vec3 PlayerManager::CanvasToWorld(engine::Vec2 canvas) {
  engine::Camera* cam = engine::Camera::main();
  if (cam == nullptr) return {canvas.x, canvas.y, 0};
  return cam->ScreenToWorld({canvas.x, cam->CanvasHeight() - canvas.y});
}

engine::Node* PlayerManager::MakeEffect(const std::string& name, engine::Vec3 world, engine::Node* parent) {
  if (ObjectPool::instance == nullptr) return nullptr;
  engine::Node* fx = ObjectPool::instance->CreateObject(name, {0, 0, 0}, parent);
  // Placed in world space after parenting, so the parent's own position doesn't shift the effect.
  // The result is null when there is no pool or the pool has no such object.
  if (fx) fx->SetPosition(world);
  return fx;
}

// Called by MoveFunction when the approach ends. The blast skill is rolled before the tile is
// looked at, so it can go off on a hit that only cracks the tile.
bool PlayerManager::HitTile(TileData* td, engine::Node* particle, int dir, engine::Vec3 next) {
  DigHost& host = *DigHost::Get();
  if (particle) particle->SetActive(false);
  if (JudgeBoomSkill(dir)) MakeEffect("boom", next, host.ControllerNode());
  PlayClip("01");
  // hp counts the hits still needed: at 3, two hits leave cracks and send the driller back, and
  // the third finds 1 and breaks the tile. The crack is a child of the tile, drawn one above it.
  if (td->hp > 1) {
    td->hp -= 1;
    if (engine::Node* crack = ObjectPool::instance ? ObjectPool::instance->CreateObject("break", {0, 0, 0}, td->node()) : nullptr)
      if (auto* r = crack->GetComponentInChildren<engine::SpriteRenderer>()) r->sortingOrder = td->sortingOrder() + 1;
    ShowGameProcess();
    return true;
  }
  host.PlayAudio("Crush02");
  if (td->item) {
    // A failure while collecting is logged and goes no further, so the tile is still destroyed
    // below and the step runs to its end.
    try {
      Collect(td, Pickup::STEP);
    } catch (const std::exception& e) {
      engine::Log::Error("PlayerManager: collecting item {} failed: {}", td->item_id, e.what());
    }
  }
  // Read before DestroyGroundTile, after which td must not be relied on.
  const int order = td->sortingOrder();
  MakeEffect(stone_particle, next, host.ControllerNode());
  if (GroundManager::instance) GroundManager::instance->DestroyGroundTile(player_pos);
  // Going down, the body is drawn one layer under the order of the tile it broke, for example 119
  // for a tile at 120. Sideways steps keep the order.
  if (dir == kDown) SetBodyOrder(order - 1);
  return false;
}

// Needs a tile with an item; the callers test that. The id and position are copied first because
// drop hands the item back to the pool, where it may be moved or reused.
void PlayerManager::Collect(TileData* td, Pickup how) {
  DigHost& host = *DigHost::Get();
  engine::Node* item = td->item.get();
  const int32_t id = td->item_id;
  const engine::Vec3 at = item->position();
  // Clears the tile's reference too, so the tile no longer points at a node that the pool can hand
  // out elsewhere.
  auto drop = [&] {
    if (ObjectPool::instance) ObjectPool::instance->ReturnObject(item);
    td->item = nullptr;
  };
  if (id == 1) {
    host.ShowDollar(at);
    drop();
    isHasDollar = false;
    return;
  }
  // Ids 1 and 2 take no room and enter neither list. The flag set here makes Return3 show the box
  // panel in place of CalcGold.
  if (id == 2) {
    isHasDollar = false;
    isGetBox = true;
    FlyIcon(at, id, "");
    drop();
    return;
  }
  // No check of the room here: a find the drill met is the player's even when a blast took the
  // last room earlier in the same step (the hold then shows one over); the step's end ends the dig.
  if (id < ItemIds::kFirstNormal) {
    if (how == Pickup::BLAST) return;  // garbage goes with the tile, uncollected
    FlyIcon(at, id, "+ 0");
    host.PlayAudio("false");
    drop();
    // Garbage fills room only when the drill itself met it; during a sprint it flies off without a
    // cost.
    if (how == Pickup::STEP) CURRENT_WEIGHT -= 1;
    return;
  }
  const bool rare = ItemIds::IsRare(id);
  // Rows up to rare_process don't count towards the next rush. A rush at depth 40 sets it to 43,
  // so the rows it turns, 41 to 43, add nothing and counting resumes at 44.
  if (rare && how == Pickup::STEP && rare_process < player_pos.y) {
    host.SetRareItemCount(host.RareItemProcess() + 1);
    host.ShowRareProcess();
  }
  host.PlayAudio(rare ? "gold1" : "mouseOver");
  const std::optional<int32_t> price = rare ? host.RarePrice(id) : host.NormalPrice(id);
  // A missing price is logged and shown as "+ 0", but the find is still collected.
  if (!price) engine::Log::Error("PlayerManager: no price row for item {}", id);
  FlyIcon(at, id, "+ " + std::to_string(price.value_or(0)));
  drop();
  host.JudgeIsNew(id);
  (rare ? rare_list : normal_list).push_back(id);
  // Blasts and sprints add rare finds to the list but can't start a rush.
  if (rare && how == Pickup::STEP && host.RareItemProcess() >= DrillerRules::kGoldenRushCount) {
    LifetimeStats::CountGoldenRush();
    StartCoroutine(GoldenRush(player_pos.y, id));
  }
  // Sprint finds take no room; finds by the drill or a blast take one each.
  if (how != Pickup::SPRINT) CURRENT_WEIGHT -= 1;
  if (how == Pickup::BLAST) ShowGameProcess();
}

void PlayerManager::FlyIcon(engine::Vec3 world_pos, int32_t item_id, const std::string& text) {
  engine::Node* ui = DigHost::Get()->UIRoot();
  if (ui == nullptr || ObjectPool::instance == nullptr) return;
  engine::Node* icon = ObjectPool::instance->CreateObject("fish_icon", {0, 0, 0}, ui);
  if (icon == nullptr) return;
  const engine::Vec2 at = WorldToCanvas(world_pos);
  // An icon from the pool may carry an earlier flight's position, scale, picture and text, so all
  // of them are set again.
  icon->SetPosition({at.x, at.y, 0});
  icon->SetLocalScale(engine::Vec3::One());
  if (auto* image = icon->GetComponent<engine::Image>()) {
    auto sprite = DigHost::Get()->ItemIcon(item_id);
    if (!sprite) engine::Log::Error("PlayerManager: no icon for item {}", item_id);
    image->sprite = sprite;
  }
  if (engine::Node* label = icon->Find("Text"))
    if (auto* t = label->GetComponent<engine::Text>()) t->text = text;
  engine::Camera* cam = engine::Camera::main();
  // The rise is scaled to the canvas: 4 at a scale of 10 gives 40 units.
  const float rise = kIconRise * (cam ? cam->CanvasScale() : 1.f);
  engine::Ref<engine::Node> keep = icon;
  // The reference is tested at the end because the icon may have been destroyed during its flight.
  Motion::Start(icon, Motion::Move(keep, {at.x, at.y + rise, 0}, kIconTime), [keep] {
    if (keep && ObjectPool::instance) ObjectPool::instance->ReturnObject(keep.get());
  });
}

bool PlayerManager::JudgeBoomSkill(int dir) {
  if (!DrillerRules::HasBlastSkill(DigHost::Get()->SelectedRole())) return false;
  // One roll serves twice: it decides whether the blast happens, and BlastTarget then picks the
  // cell with the same number, so it only sees rolls up to kBlastChance.
  const int r = engine::Random::Range(1, 100);
  if (r > DrillerRules::kBlastChance) return false;
  const Coordinates target = DrillerRules::BlastTarget(dir, player_pos, r, visual_field);
  GetItem(target.x, target.y, true);
  // True even if the target cell was empty, so HitTile still shows its own "boom".
  return true;
}

// Hits the cell once without moving the driller. It rolls no blast of its own, so one blast can't
// set off another.
void PlayerManager::GetItem(int x, int y, bool isBoom) {
  GroundManager* ground = GroundManager::instance;
  TileData* td = ground ? ground->JudgeGroundTitle(x, y) : nullptr;
  if (td == nullptr) return;
  DigHost& host = *DigHost::Get();
  const engine::Vec3 at = GroundManager::GetPlayerPos({x, y});
  if (isBoom) MakeEffect("boom", at, host.ControllerNode());
  // A tile that holds keeps its item; only the hit that breaks it collects.
  if (td->hp > 1) {
    td->hp -= 1;
    if (engine::Node* crack = ObjectPool::instance ? ObjectPool::instance->CreateObject("break", {0, 0, 0}, td->node()) : nullptr)
      if (auto* r = crack->GetComponentInChildren<engine::SpriteRenderer>()) r->sortingOrder = td->sortingOrder() + 1;
    return;
  }
  host.PlayAudio("Crush02");
  if (td->item) {
    try {
      Collect(td, Pickup::BLAST);
    } catch (const std::exception& e) {
      engine::Log::Error("PlayerManager: collecting item {} failed: {}", td->item_id, e.what());
    }
  }
  MakeEffect(stone_particle, at, host.ControllerNode());
  ground->DestroyGroundTile({x, y});
}

void PlayerManager::JudgeStartSkill() {
  if (!DrillerRules::HasStartBonus(DigHost::Get()->SelectedRole())) return;
  const int k = engine::Random::Range(3, 8);
  // Only oil and weight are taken from the result. StartGame copies both to the GAME_ totals
  // afterwards, so the bonus counts as part of the full load.
  const DrillerRules::Load l = DrillerRules::StartBonus({CURRENT_OIL, CURRENT_WEIGHT, GAME_WEIGHT}, k);
  CURRENT_OIL = l.oil;
  CURRENT_WEIGHT = l.weight;
}

void PlayerManager::StartSprite() {
  PlayClip("03");
  Sprint();
}

void PlayerManager::Sprint() { StartCoroutine(SprintRoutine()); }

// Drives player_pos itself instead of using Step, so it spends no oil, and it breaks each tile in
// one pass whatever its hp. isMove stays false throughout, which keeps the player's input out.
engine::Routine PlayerManager::SprintRoutine() {
  DigHost& host = *DigHost::Get();
  do {
    if (s_p) s_p->SetActive(true);
    player_pos = {player_pos.x, player_pos.y + 1};
    host.SetDepthProcess(player_pos.y);
    // The ground must be extended before the row's tile is looked up.
    if (GroundManager::instance) GroundManager::instance->OnCreateGround();
    auto_count += 1;
    ChangeParticle();
    const engine::Vec3 next = GroundManager::GetPlayerPos(player_pos);
    engine::Ref<TileData> td = GroundManager::instance ? GroundManager::instance->JudgeGroundTitle(player_pos) : nullptr;
    engine::Routine approach = Glide(next + engine::Vec3(0, 2.6f, 0), first_stone_time);
    co_await approach;
    host.PlayAudio("Crush02");
    if (td) {
      if (td->item) {
        try {
          Collect(td.get(), Pickup::SPRINT);
        } catch (const std::exception& e) {
          engine::Log::Error("PlayerManager: collecting item {} failed: {}", td->item_id, e.what());
        }
      }
      SetBodyOrder(td->sortingOrder() - 1);
      MakeEffect(stone_particle, next, host.ControllerNode());
      if (GroundManager::instance) GroundManager::instance->DestroyGroundTile(player_pos);
    }
    engine::Routine through = Glide(next, second_stone_time);
    co_await through;
  } while (auto_count <= half_length);
  if (s_p) s_p->SetActive(false);
  // StartGame set the fast timings for the sprint; they end here for an automatic dig as well.
  SetTimings(StepTimings::Manual());
  isSprint = false;
  PlayClip("01");
  isMove = true;
  // An automatic dig carries on with a step down, whose end calls AutoDown; otherwise the pad
  // comes in for the player.
  if (isAuto) MoveToDown();
  else MovePad(0);
}

engine::Routine PlayerManager::GoldenRush(int y, int32_t item) {
  DigHost& host = *DigHost::Get();
  // Reset at once so the next rare find starts from zero, while the display is refreshed only when
  // the third flyer lands.
  host.SetRareItemCount(0);
  golden_rush_ = true;
  const DrillerRules::Load l = DrillerRules::RushTopUp({CURRENT_OIL, CURRENT_WEIGHT, GAME_WEIGHT});
  CURRENT_OIL = l.oil;
  CURRENT_WEIGHT = l.weight;
  GAME_WEIGHT = l.game_weight;
  // For y = 40 the loop turns rows 41, 42 and 43, one after another, each when its flyer lands
  // after 0.5 seconds.
  rare_process = y + 3;
  engine::Node* marker = host.PanelNode(GameDisplay::Part::RARE_PROCESS);
  for (int k = 1; k <= 3; ++k) {
    // Worked out anew for each flyer, because the camera may still be following the driller's last
    // glide and the marker's world position moves with it.
    const engine::Vec3 from = marker ? CanvasToWorld(marker->position().xy()) : node()->position();
    engine::Ref<engine::Node> flyer = MakeEffect("gold_change_1", from, node()->parent());
    const engine::Vec3 cell = GroundManager::GetPlayerPos({0, y + k});
    engine::Routine fly = Motion::Move(flyer, cell, kFlyerTime);
    co_await fly;
    if (k == 3) host.ShowRareProcess();
    if (flyer && ObjectPool::instance) ObjectPool::instance->ReturnObject(flyer.get());
    MakeEffect("gold_change_2", cell, node()->parent());
    host.PlayAudio("gold_fish");
    if (GroundManager::instance) GroundManager::instance->ChangeRareItems(item, y + k);
  }
  // Cleared before AutoDown; if it were still set, the next step would leave MoveFunction without
  // StepEnded and the descent would stop.
  golden_rush_ = false;
  if (isAuto) AutoDown();
  else isMove = true;
}

// Picks one step; StepEnded calls this again after it, which makes the descent a chain of steps.
// An empty cell, or any cell without a GroundManager, is reported as a default Cell, a tile
// without an item as one with no value.
void PlayerManager::AutoDown() {
  GroundManager* ground = GroundManager::instance;
  DigHost& host = *DigHost::Get();
  auto cell = [ground, &host](int x, int y) {
    TileData* td = ground ? ground->JudgeGroundTitle(x, y) : nullptr;
    if (td == nullptr) return AutoPilot::Cell{};
    AutoPilot::Cell c{true, std::nullopt};
    if (td->item) c.value = host.ItemValue(td->item_id);
    return c;
  };
  switch (AutoPilot::Choose(AutoPilot::Measure(player_pos.x, player_pos.y, visual_field, cell))) {
    case AutoPilot::LEFT: MoveToLeft(); break;
    case AutoPilot::RIGHT: MoveToRight(); break;
    case AutoPilot::DOWN: MoveToDown(); break;
  }
}
