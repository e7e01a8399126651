#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class UiPainter;
struct UiNode;

// A UI element that draws into its node's rectangle: Image, Text.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // Called by the UI draw pass for each active graphic, in hierarchy order.
  virtual void Draw(UiPainter& painter, const UiNode& at) = 0;
  // Called by raycasts: is the canvas-space point (y up, origin at the canvas centre) on it?
  virtual bool Hit(Vec2 canvas_point, const UiNode& at) const;
};

}  // namespace engine
