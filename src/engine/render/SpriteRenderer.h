#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

// Draws a sprite centred on its node in the world pass, ordered by sortingOrder (ties keep
// hierarchy order). size is in world units; {0, 0} means the sprite's natural px / 100.
// Template fields: "sprite", "size": [w, h], "color", "sortingOrder", "flipX", "flipY", "grey".
class SpriteRenderer : public Component {
 public:
  std::shared_ptr<Sprite> sprite;
  Vec2 size{};
  Color color = Color::White();
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;
  bool grey = false;

  // Looks the sprite up by resource path; a missing one is remembered so the placeholder shows.
  void SetSprite(std::string_view path);
  void SetSprite(std::shared_ptr<Sprite> s);
  // True when a sprite was asked for by path and does not exist.
  bool missing() const { return !missing_path_.empty(); }
  const std::string& missingPath() const { return missing_path_; }
  // The size drawn, in world units.
  Vec2 DrawSize() const;

  void Load(const nlohmann::json& fields, TemplateContext& ctx) override;

 private:
  std::string missing_path_;
};

}  // namespace engine
