/*
 * Keeps a list of enabled cameras, from which main picks the earliest enabled one in the current
 * world, and converts between world and canvas positions around the camera's node. World y grows
 * upwards and canvas y downwards, hence the flipped sign in both conversions.
 */
#include "engine/render/Camera.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

#include "engine/Template.h"
#include "engine/World.h"

namespace engine {
namespace {
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Camera* Camera::main() {
  World* w = World::Current();
  for (Camera* c : Enabled())
    if (c->node() && c->node()->world() == w) return c;
  return nullptr;
}

// Harmless after an earlier OnDisable: removing an absent pointer changes nothing.
Camera::~Camera() { OnDisable(); }

void Camera::OnEnable() { Enabled().push_back(this); }

void Camera::OnDisable() {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
  const Vec3 c = node()->position();
  const float k = CanvasScale();
  return {kCanvasWidth * 0.5f + (world.x - c.x) * k, CanvasHeight() * 0.5f - (world.y - c.y) * k};
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
  const Vec3 c = node()->position();
  const float k = CanvasScale();
  return {c.x + (screen.x - kCanvasWidth * 0.5f) / k, c.y - (screen.y - CanvasHeight() * 0.5f) / k, 0.f};
}

// orthographicSize is half the height: size 5 and aspect 0.5 give a box 5 wide and 10 high.
Rect Camera::WorldBounds() const {
  const Vec3 c = node()->position();
  const float h = 2.f * orthographicSize, w = h * aspect;
  return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

// Keys that are absent leave the current values.
void Camera::Load(const nlohmann::json& f, TemplateContext&) {
  if (auto it = f.find("orthographicSize"); it != f.end()) orthographicSize = it->get<float>();
  if (auto it = f.find("backgroundColor"); it != f.end()) backgroundColor = TemplateContext::ToColor(*it);
}

}  // namespace engine
