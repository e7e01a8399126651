#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// The layout of a UI node inside its parent's rectangle.
//
// The anchors pick a sub-rectangle of the parent (fractions, 0 = left / bottom); the node's
// size is that sub-rectangle grown by sizeDelta. anchoredPosition (y up) places the pivot
// relative to the anchor point, i.e. the anchor rectangle sampled at the pivot. The node's
// localPosition is the same point relative to the parent's pivot, and the two stay tied: moving
// the node (by hand or by a tween) moves anchoredPosition, and when the parent's size changes
// the node keeps its anchoredPosition, so a bar anchored to the top stays at the top.
//
// A plain node (no RectTransform) between UI nodes passes its parent's rectangle through.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.f, 100.f};

  Vec2 anchoredPosition();
  void SetAnchoredPosition(Vec2 p);

  // Size in canvas units.
  Vec2 size() const;
  // The local rectangle relative to the pivot, y up (x, y = bottom-left corner).
  Rect rect() const;
  // The rectangle on the canvas in canvas units, origin top-left, y down (the bounds of the
  // node's corners when it is rotated).
  Rect WorldRect();

  // Size of the rectangle this node lays out in: the nearest RectTransform above it, or zero.
  Vec2 ParentSize() const;
  Vec2 ParentPivot() const;

  // Layout step shared with the draw pass: size from the parent's size, and the localPosition
  // shifted when the anchor point moved. Returns the size.
  Vec2 Layout(Vec2 parent_size, Vec2 parent_pivot);

  // Stretches to the whole parent rectangle.
  void Stretch();

  void Load(const nlohmann::json& fields, TemplateContext& ctx) override;

 private:
  Vec2 AnchorOffset(Vec2 parent_size, Vec2 parent_pivot) const;
  void RefreshChain();

  // The anchor point relative to the parent's pivot, as last applied to localPosition.
  Vec2 offset_;
};

}  // namespace engine
