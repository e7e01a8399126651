/*
 * Decides what lies under a ground tile and keeps the buried node, its id and its look in step.
 * Init clears the tile's previous use and, for soft tiles, runs CreateItem, which draws between an
 * item, garbage and nothing. Items come from ObjectPool as children of the tile, get a random turn
 * and size, and then an outline colour and optional cues for their depth. The Change methods later
 * swap the burial for cash, a box or a given rare item. Chances and lists come from DigHost, and
 * luck from PlayerManager.
 */
#include "game/TileData.h"

#include <cmath>
#include <string>

#include "data/ItemIds.h"
#include "data/PlayerOptions.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/DepthBands.h"
#include "game/DigHost.h"
#include "game/ObjectPool.h"
#include "game/PlayerManager.h"
#include "game/TileContents.h"

namespace {
bool Lucky() { return PlayerManager::instance && PlayerManager::instance->isLucky; }

// World units: the cue's side, and how far from the item's centre its corner sits.
constexpr float kCueSize = 0.9f;
// Measured along each axis, so a cue's centre sits 0.85 to the side of and 0.85 above the item's
// centre.
constexpr float kCueOffset = 0.85f;
}  // namespace

engine::SpriteRenderer* TileData::Renderer() {
  // Looked up on first use and cached; a failed lookup is not remembered, so it is tried again on
  // the next call.
  if (sr == nullptr) sr = node()->GetComponent<engine::SpriteRenderer>();
  return sr;
}

int TileData::sortingOrder() { return Renderer() ? Renderer()->sortingOrder : 0; }

// Only forgets the burial. The item node may still be a child of the tile, and Init hands such
// children back to the pool on the next use.
void TileData::OnDisable() {
  item = nullptr;
  item_id = 0;
}

void TileData::DropItem() {
  if (item && ObjectPool::instance) ObjectPool::instance->ReturnObject(item.get());
  item = nullptr;
}

void TileData::Turn(int lo, int hi) {
  if (item) item->SetLocalEulerAngles({0, 0, static_cast<float>(engine::Random::Range(lo, hi))});
}

void TileData::Grow(float lo, float hi) {
  // The draw comes before the item check, so a random number is consumed even with no item; Turn
  // draws only when there is one.
  const float s = engine::Random::Range(lo, hi);
  if (item) item->SetLocalScale({s, s, s});
}

void TileData::Init(int index, int order, int tile_hp) {
  // Whatever the tile's last use left under it (its item, a crack effect) goes back first.
  while (node()->ChildCount() > 0 && ObjectPool::instance) ObjectPool::instance->ReturnObject(node()->GetChild(0));
  item = nullptr;
  item_id = 0;
  if (Renderer()) Renderer()->sortingOrder = order;
  hp = tile_hp;
  // Harder tiles start with nothing buried: a tile_hp of 2 leaves item null and item_id at 0.
  if (tile_hp <= 1) CreateItem(index);
}

void TileData::CreateItem(int index) {
  int a = engine::Random::Range(1, 100);
  // Luck shifts the whole draw up, from 1..100 to 11..110, so a 50 counts as 60 and the sum can
  // pass 100.
  if (Lucky()) a += TileContents::kLuckBonus;
  switch (TileContents::ChooseBury(a, DigHost::Get()->GarbageProbability(index))) {
    case TileContents::Bury::ITEM:
      CreateItems(index);
      // CreateItems leaves the id at 0 when it fails, which marks the tile as empty.
      if (item_id != 0) ChangeOutlineColor(index);
      break;
    case TileContents::Bury::GARBAGE:
      CreateGarbage(index);
      break;
    case TileContents::Bury::NOTHING:
      break;
  }
}

void TileData::CreateItems(int index) {
  const std::vector<int32_t>* list = DigHost::Get()->ItemCreateList(index);
  // A missing list and an empty one both end up as -1 and are reported together.
  const int k = list ? TileContents::DrawListIndex(*list) : -1;
  if (k < 0) {
    engine::Log::Error("TileData: no item list for depth index {}", index);
    return;
  }
  item_id = (*list)[k];
  const int b = engine::Random::Range(1, 100);
  const bool rare = TileContents::IsRare(b, Lucky(), DigHost::Get()->RareProbabilityAt(index));
  // The rare variant's id is the normal id plus a fixed offset, and that sum is also the key of
  // its template.
  if (rare) item_id += TileContents::kRareOffset;
  if (ObjectPool::instance) {
    const std::string key = std::to_string(item_id);
    item = rare ? ObjectPool::instance->CreateRareItem(key, node()) : ObjectPool::instance->CreateNormalItem(key, node());
  }
  if (!item) {
    engine::Log::Error("TileData: no template for item {}", item_id);
    // Resetting the id keeps it from naming an item that has no node; a missing pool ends here as
    // well.
    item_id = 0;
    return;
  }
  Turn(-85, 85);
  Grow(1.0f, 1.3f);
}

void TileData::CreateGarbage(int index) {
  item_id = engine::Random::Range(ItemIds::kFirstGarbage, ItemIds::kLastGarbage);
  if (ObjectPool::instance) item = ObjectPool::instance->CreateNormalItem(std::to_string(item_id), node());
  if (!item) {
    engine::Log::Error("TileData: no template for garbage {}", item_id);
    item_id = 0;
    return;
  }
  Turn(-85, 85);
  Grow(0.8f, 1.1f);
}

void TileData::ChangeOutlineColor(int index) {
  // Calling an empty std::function would throw. Leaving here also skips the cues, since ShowCues
  // is called at the end.
  if (!item || !depth_color) return;
  // The item's own picture is its outline silhouette on the root; the drawing on the child
  // "item" keeps its colours.
  auto* r = item->GetComponent<engine::SpriteRenderer>();
  if (r == nullptr) {
    engine::Log::Error("TileData: item {} has no outline picture", item_id);
    return;
  }
  r->color = depth_color(DepthBands::OutlineColorIndex(index));
  ShowCues(index);
}

namespace {

// The cue child of an item, made on first use; drawn over the item's picture.
engine::Node* Cue(engine::Node* item, const char* name, engine::Vec3 at) {
  engine::Node* cue = item->Find(name);
  if (cue == nullptr) {
    cue = item->CreateChild(name);
    auto* r = cue->AddComponent<engine::SpriteRenderer>();
    r->size = {kCueSize, kCueSize};
    const engine::Node* drawing = item->Find("item");
    const auto* d = drawing ? drawing->GetComponent<engine::SpriteRenderer>() : nullptr;
    // One above the drawing, so the cue is not covered; without an "item" child the root picture's
    // order is used, which ChangeOutlineColor has already found to exist.
    r->sortingOrder = (d ? d->sortingOrder : item->GetComponent<engine::SpriteRenderer>()->sortingOrder) + 1;
  }
  cue->SetActive(true);
  const engine::Vec3 s = item->localScale();
  // Cancels the item's scale: at 1.25 the cue gets 0.8 and ends up at 1. Only x is read, which
  // fits the uniform scale set by Grow.
  const float k = s.x != 0 ? 1.f / s.x : 1.f;
  cue->SetLocalScale({k, k, 1});
  cue->SetLocalEulerAngles({0, 0, -item->localEulerAngles().z});
  // The corner stays where it is on screen however the item is turned.
  const float a = -item->localEulerAngles().z * 3.14159265f / 180.f;
  // Rotates the corner by the opposite of the item's turn and divides by its scale, so the
  // parent's transform brings it back. At 45 degrees and scale 1.25, (0.85, 0.85) becomes about
  // (0.96, 0) locally and lands on (0.85, 0.85) again.
  cue->SetLocalPosition({k * (at.x * std::cos(a) - at.y * std::sin(a)), k * (at.x * std::sin(a) + at.y * std::cos(a)), 0});
  return cue;
}

void Hide(engine::Node* item, const char* name) {
  if (engine::Node* n = item->Find(name)) n->SetActive(false);
}

}  // namespace

void TileData::ShowCues(int index) {
  if (!item) return;
  const bool rare = ItemIds::IsRare(item_id);
  if (!PlayerOptions::colourSafe) {
    // A pooled item can still carry cues from an earlier use, so they are switched off rather than
    // just not created.
    Hide(item.get(), "cue");
    Hide(item.get(), "golden_mark");
    return;
  }
  engine::Node* band = Cue(item.get(), "cue", {kCueOffset, kCueOffset, 0});
  band->GetComponent<engine::SpriteRenderer>()->sprite =
      engine::Sprites::Get("art/items/cue/band_" + std::to_string(DepthBands::OutlineColorIndex(index)));
  if (!rare) {
    Hide(item.get(), "golden_mark");
    return;
  }
  Cue(item.get(), "golden_mark", {-kCueOffset, kCueOffset, 0})->GetComponent<engine::SpriteRenderer>()->sprite =
      engine::Sprites::Get("art/items/cue/golden");
}

void TileData::ChangeDollar() {
  DropItem();
  // The id is set before the node is made and stays 1 even if that fails; ChangeRareItem relies on
  // it to recognise cash.
  item_id = 1;
  if (ObjectPool::instance) item = ObjectPool::instance->CreateNormalItem("1", node());
  if (!item) engine::Log::Error("TileData: no template for the cash item");
}

void TileData::ChangeBaoXiang() {
  DropItem();
  item_id = 2;
  if (ObjectPool::instance) item = ObjectPool::instance->CreateNormalItem("2", node());
  if (!item) engine::Log::Error("TileData: no template for the box");
  Turn(-85, 85);
}

void TileData::ChangeRareItem(int index, int _item) {
  // Cash is never replaced by a rare item.
  if (item_id == 1) return;
  // Checked before DropItem, so an unknown id leaves the present burial untouched.
  if (!DigHost::Get()->RareItemTemplate(std::to_string(_item))) return;
  DropItem();
  item_id = _item;
  if (ObjectPool::instance) item = ObjectPool::instance->CreateRareItem(std::to_string(_item), node());
  Turn(-85, 85);
  Grow(1.0f, 1.3f);
  // Must follow Turn and Grow, because the cues are placed from the item's current angle and
  // scale.
  ChangeOutlineColor(index);
}
