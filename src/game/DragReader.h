#pragma once

#include "engine/Math.h"

// Turns one finger's drag into steps: every segment longer than 100 canvas units is read
// once by its angle and starts the next segment. Positions are canvas units with y up.
class DragReader {
 public:
  enum class Step { NONE, DOWN, LEFT, RIGHT };

  static constexpr float kSegment = 100.f;

  // The finger went down somewhere that is not a screen control.
  void Begin(engine::Vec2 pos) { mousePos = pos; }
  // The finger moved to pos; x is the driller's column, visual_field its reach.
  Step Move(engine::Vec2 pos, int x, int visual_field);

  // Angle in degrees between two directions (0..180).
  static float Angle(engine::Vec2 a, engine::Vec2 b);

  engine::Vec2 mousePos;
  float angleY = 0;
  float angleX = 0;
};
