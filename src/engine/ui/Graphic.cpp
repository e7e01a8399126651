/*
 * Tests a canvas-space point against a node's rectangle; a zero scale never hits.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/CanvasWalker.h"

namespace engine {

bool Graphic::Hit(Vec2 p, const UiNode& at) const {
  Vec2 local;
  return at.xf.ToLocal(p, local) && at.LocalRect().Contains(local);
}

}  // namespace engine
