/*
 * Sets or lifts the renderer's clip rectangle when the UI walk reaches this node. A begin converts
 * the node's rectangle from canvas to output coordinates; an end passes null.
 */
#include "screens/ClipRect.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/UiPainter.h"

void ClipRect::Draw(engine::UiPainter& painter, const engine::UiNode& at) {
  if (mode == Mode::END) {
    painter.renderer().SetClip(nullptr);
    return;
  }
  // Canvas space: origin at the centre, y up; output: origin top-left, y down. Rotation is
  // not honoured: a window is an upright rectangle.
  const engine::Rect r = at.LocalRect();
  const engine::Vec2 half = engine::Canvas::Size() * 0.5f;
  const float s = painter.scale();
  // A negative scale swaps the two edges, hence the min, max and abs below. With a 1080 by 1920
  // canvas at scale 0.5, an unscaled 200 by 100 rectangle centred on the canvas becomes x 220, y
  // 455, 100 by 50.
  const float x0 = at.xf.pos.x + r.x * at.xf.scale.x, x1 = at.xf.pos.x + (r.x + r.w) * at.xf.scale.x;
  const float y0 = at.xf.pos.y + r.y * at.xf.scale.y, y1 = at.xf.pos.y + (r.y + r.h) * at.xf.scale.y;
  const engine::Rect out{(std::min(x0, x1) + half.x) * s, (half.y - std::max(y0, y1)) * s, std::abs(x1 - x0) * s,
                         std::abs(y1 - y0) * s};
  painter.renderer().SetClip(&out);
}

void ClipRect::Load(const nlohmann::json& fields, engine::TemplateContext& ctx) {
  const std::string m = fields.value("mode", std::string("begin"));
  if (m == "begin")
    mode = Mode::BEGIN;
  else if (m == "end")
    mode = Mode::END;
  else
    ctx.Fail("ClipRect: mode must be \"begin\" or \"end\", not \"" + m + "\"");
}
