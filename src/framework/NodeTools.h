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

}  // namespace Pebblekit
