#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Canvas.h"

namespace engine {

// An orthographic camera looking down -z at its node's position. The render system keeps
// aspect (output width / height) current. Screen positions are canvas units: the canvas is
// Canvas::kWidth wide, its height follows the aspect, origin top-left, y down.
// Template fields: "orthographicSize", "backgroundColor".
class Camera : public Component {
 public:
  static constexpr float kCanvasWidth = Canvas::kWidth;

  // Half the visible height in world units.
  float orthographicSize = 5.f;
  Color backgroundColor = Color::Rgb8(25, 25, 36);
  float aspect = 9.f / 16.f;

  // The first enabled camera of the current world, in hierarchy order of enabling.
  static Camera* main();

  float CanvasHeight() const { return kCanvasWidth / aspect; }
  // Canvas units per world unit.
  float CanvasScale() const { return CanvasHeight() / (2.f * orthographicSize); }
  Vec2 WorldToScreen(Vec3 world) const;
  Vec3 ScreenToWorld(Vec2 screen) const;
  // The visible world rectangle (x, y of the bottom-left corner, y up).
  Rect WorldBounds() const;

  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;
  void Load(const nlohmann::json& fields, TemplateContext& ctx) override;
};

}  // namespace engine
