/*
 * Finds or creates one named child image on a host and switches it on or off, so repeated calls
 * reuse the same mark instead of stacking new ones.
 */
#include "screens/ItemCues.h"

#include "data/PlayerOptions.h"
#include "engine/Node.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

void ItemCues::GoldenMark(engine::Node* host, bool golden, engine::Vec2 at, float side) {
  if (host == nullptr) return;
  engine::Node* mark = host->Find(kMarkName);
  const bool on = golden && PlayerOptions::colourSafe;
  if (!on) {
    if (mark) mark->SetActive(false);
    return;
  }
  if (mark == nullptr) {
    mark = host->CreateChild(kMarkName);
    mark->AddComponent<engine::RectTransform>();
    auto* image = mark->AddComponent<engine::Image>();
    image->sprite = engine::Sprites::Get("art/items/cue/golden");
    // A mark on a button must not take its taps.
    image->raycastTarget = false;
  }
  // Size and place are written on every show, because a reused mark may still carry those of an
  // earlier call.
  auto* rt = mark->GetComponent<engine::RectTransform>();
  rt->sizeDelta = {side, side};
  rt->SetAnchoredPosition(at);
  mark->SetActive(true);
}
