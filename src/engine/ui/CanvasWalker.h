#pragma once

#include <cmath>

#include "engine/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Position, rotation (degrees, counter-clockwise) and scale of a UI node in canvas space
// (origin at the canvas centre, y up), composed the way Node composes them.
struct UiTransform {
  Vec2 pos;
  float angle = 0;
  Vec2 scale{1, 1};
  float cos = 1, sin = 0;

  UiTransform Then(const Node& child) const {
    const Vec3 lp = child.localPosition(), ls = child.localScale();
    UiTransform t;
    const Vec2 q{lp.x * scale.x, lp.y * scale.y};
    t.pos = {pos.x + q.x * cos - q.y * sin, pos.y + q.x * sin + q.y * cos};
    t.angle = angle + child.localEulerAngles().z;
    t.scale = {scale.x * ls.x, scale.y * ls.y};
    if (t.angle == angle) {
      t.cos = cos;
      t.sin = sin;
    } else {
      t.cos = std::cos(t.angle * kDegToRad);
      t.sin = std::sin(t.angle * kDegToRad);
    }
    return t;
  }
  // A canvas-space point in the node's local space; false when the scale is degenerate.
  bool ToLocal(Vec2 p, Vec2& out) const {
    if (scale.x == 0 || scale.y == 0) return false;
    const Vec2 d = p - pos;
    out = {(d.x * cos + d.y * sin) / scale.x, (-d.x * sin + d.y * cos) / scale.y};
    return true;
  }
};

// What a walk over a canvas knows about one node.
struct UiNode {
  static constexpr int kMaxGraphics = 4;
  Node* node = nullptr;
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
  UiTransform xf;
  float alpha = 1;
  bool blocksRaycasts = true;
  bool interactable = true;
  Graphic* graphics[kMaxGraphics] = {};
  int graphicCount = 0;

  // The node's rectangle in its local space, y up.
  Rect LocalRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
};

// Visits the active nodes of a canvas in hierarchy (= drawing) order, laying each out from its
// parent on the way down. visit(const UiNode&) returns false to skip the node's children.
// Allocates nothing.
class CanvasWalker {
 public:
  template <typename F>
  static void Walk(Canvas& canvas, F&& visit) {
    Node* root = canvas.node();
    if (root == nullptr || !root->activeInHierarchy()) return;
    UiNode top;
    top.node = root;
    top.size = canvas.layoutSize();
    const float k = canvas.layoutScale();
    top.xf.scale = {k, k};
    top.xf.pos = canvas.layoutOffset();
    Collect(top);
    if (visit(static_cast<const UiNode&>(top))) Children(top, visit);
  }

 private:
  static void Collect(UiNode& u) {
    u.graphicCount = 0;
    for (const auto& c : u.node->components()) {
      Component* comp = c.get();
      if (auto* g = dynamic_cast<Graphic*>(comp)) {
        if (u.graphicCount < UiNode::kMaxGraphics) u.graphics[u.graphicCount++] = g;
      } else if (auto* cg = dynamic_cast<CanvasGroup*>(comp); cg && cg->enabled()) {
        u.alpha *= cg->alpha;
        u.interactable = u.interactable && cg->interactable;
        u.blocksRaycasts = u.blocksRaycasts && cg->blocksRaycasts;
      }
    }
  }

  template <typename F>
  static void Children(const UiNode& parent, F& visit) {
    Node* p = parent.node;
    for (int i = 0; i < p->ChildCount(); ++i) {
      Node* n = p->GetChild(i);
      if (!n->activeSelf()) continue;
      UiNode u;
      u.node = n;
      u.alpha = parent.alpha;
      u.interactable = parent.interactable;
      u.blocksRaycasts = parent.blocksRaycasts;
      if (auto* rt = n->GetComponent<RectTransform>()) {
        u.size = rt->Layout(parent.size, parent.pivot);
        u.pivot = rt->pivot;
      } else {
        u.size = parent.size;
        u.pivot = parent.pivot;
      }
      u.xf = parent.xf.Then(*n);
      Collect(u);
      if (visit(static_cast<const UiNode&>(u))) Children(u, visit);
    }
  }
};

}  // namespace engine
