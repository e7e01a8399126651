#pragma once

#include <cstdint>
#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {
class SpriteRenderer;
}

// One ground tile: how many hits it still takes and the one thing buried in it.
class TileData : public engine::Component {
 public:
  engine::SpriteRenderer* sr = nullptr;
  engine::Ref<engine::Node> item;
  int32_t item_id = 0;
  int32_t hp = 1;
  // The colour of a depth band (1 to 5) for outlines; given by the ground that placed the tile.
  // None: items keep their colour.
  std::function<engine::Color(int band)> depth_color;

  // A tile just placed in a new row: drawing order, hardness, and (hardness 1 only) its burial.
  void Init(int index, int order, int tile_hp);
  void CreateItem(int index);
  void CreateItems(int index);
  void CreateGarbage(int index);
  void ChangeOutlineColor(int index);
  // Colour-blind-safe items: a shape per outline colour and a mark on golden items, upright
  // and of one size whatever the item's turn and scale; hidden with the option off.
  void ShowCues(int index);
  void ChangeDollar();
  void ChangeBaoXiang();
  void ChangeRareItem(int index, int _item);

  int sortingOrder();

  void OnDisable() override;

 private:
  engine::SpriteRenderer* Renderer();
  void DropItem();
  void Turn(int lo, int hi);
  void Grow(float lo, float hi);
};
