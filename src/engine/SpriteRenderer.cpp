/*
 * Holds a sprite and its drawing options, read from JSON by Load, and works out the size to draw
 * it at.
 */
#include "engine/SpriteRenderer.h"

#include <nlohmann/json.hpp>

namespace engine {

void SpriteRenderer::SetSprite(std::string_view path) {
  sprite = Sprites::Get(path);
  missing_path_ = sprite ? std::string() : std::string(path);
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> s) {
  sprite = std::move(s);
  missing_path_.clear();
}

// A size with either axis non-zero is returned as it stands; otherwise a 200x100 sprite gives 2x1,
// and no sprite gives 1x1.
Vec2 SpriteRenderer::DrawSize() const {
  if (size.x != 0 || size.y != 0) return size;
  if (sprite) return sprite->size() * 0.01f;
  return {1, 1};
}

void SpriteRenderer::Load(const nlohmann::json& f, TemplateContext&) {
  if (auto it = f.find("sprite"); it != f.end() && it->is_string()) SetSprite(it->get<std::string>());
  if (auto it = f.find("size"); it != f.end() && it->is_array() && it->size() == 2)
    size = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  if (auto it = f.find("color"); it != f.end() && it->is_string()) color = Color::FromHex(it->get<std::string>().c_str());
  // An absent key keeps the current setting, but a value of the wrong type throws.
  sortingOrder = f.value("sortingOrder", sortingOrder);
  flipX = f.value("flipX", flipX);
  flipY = f.value("flipY", flipY);
  grey = f.value("grey", grey);
}

}  // namespace engine
