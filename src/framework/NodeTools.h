#pragma once

#include "engine/Node.h"
#include "engine/ui/RectTransform.h"

namespace Pebblekit {

// Shows or hides a node that a layout may not have (a missing node is simply skipped).
inline void SetShown(engine::Node* n, bool on) {
  if (n) n->SetActive(on);
}

// Applies the anchors of a whole tree, so positions read from it are the laid-out ones even
// before the panel is first drawn.
inline void LayOut(engine::Node* n) {
  if (auto* rt = n->GetComponent<engine::RectTransform>()) rt->anchoredPosition();
  for (int i = 0; i < n->ChildCount(); ++i) LayOut(n->GetChild(i));
}

// Where a node stands relative to its anchors, with its local z: a slot that holds whatever
// shape the layout takes afterwards (a local position read once goes stale when the anchors
// move it, on the first layout or a change of the window's shape). Without a rectangle, the
// local position.
inline engine::Vec3 AnchoredSlot(engine::Node* n) {
  const engine::Vec3 lp = n->localPosition();
  auto* rt = n->GetComponent<engine::RectTransform>();
  if (rt == nullptr) return lp;
  const engine::Vec2 a = rt->anchoredPosition();
  return {a.x, a.y, lp.z};
}

// Puts a node into a slot taken by AnchoredSlot (from it or a node anchored like it).
inline void PutInSlot(engine::Node* n, engine::Vec3 slot) {
  auto* rt = n->GetComponent<engine::RectTransform>();
  if (rt == nullptr) {
    n->SetLocalPosition(slot);
    return;
  }
  rt->SetAnchoredPosition({slot.x, slot.y});
  engine::Vec3 lp = n->localPosition();
  lp.z = slot.z;
  n->SetLocalPosition(lp);
}

}  // namespace Pebblekit
