#pragma once

#include "engine/ui/Graphic.h"

// Limits UI drawing to a rectangle: a BEGIN on a node clips everything drawn after it (its own
// children included) to that node's rectangle, until an END on a later node lifts the limit.
// Lets a scrolled list show only through its window. Never takes the pointer.
class ClipRect : public engine::Graphic {
 public:
  enum class Mode { BEGIN, END };
  Mode mode = Mode::BEGIN;

  ClipRect() { raycastTarget = false; }

  void Draw(engine::UiPainter& painter, const engine::UiNode& at) override;
  bool Hit(engine::Vec2, const engine::UiNode&) const override { return false; }
  // Template: "mode": "begin" | "end".
  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
};
