/*
 * Sets which sprite a node draws and at what size, from code or from template fields. A path
 * lookup that finds nothing keeps the path, which tells a missing sprite from none set.
 */
#include "engine/render/SpriteRenderer.h"

#include <nlohmann/json.hpp>

#include "engine/Template.h"

namespace engine {

void SpriteRenderer::SetSprite(std::string_view path) {
  sprite = Sprites::Get(path);
  missing_path_ = sprite ? std::string() : std::string(path);
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> s) {
  sprite = std::move(s);
  missing_path_.clear();
}

Vec2 SpriteRenderer::DrawSize() const {
  // One non-zero component counts as a set size, so {2, 0} is returned as it is. Otherwise a
  // 200×100 px sprite gives 2×1 units.
  if (size.x != 0 || size.y != 0) return size;
  if (sprite) return sprite->size() * 0.01f;
  return {1, 1};
}

void SpriteRenderer::Load(const nlohmann::json& f, TemplateContext& ctx) {
  if (auto it = f.find("sprite"); it != f.end()) {
    const std::string path = it->get<std::string>();
    sprite = ctx.GetSprite(path);
    missing_path_ = sprite ? std::string() : path;
  }
  // An absent field leaves its member unchanged.
  if (auto it = f.find("size"); it != f.end()) size = TemplateContext::ToVec2(*it);
  if (auto it = f.find("color"); it != f.end()) color = TemplateContext::ToColor(*it);
  if (auto it = f.find("sortingOrder"); it != f.end()) sortingOrder = it->get<int>();
  if (auto it = f.find("flipX"); it != f.end()) flipX = it->get<bool>();
  if (auto it = f.find("flipY"); it != f.end()) flipY = it->get<bool>();
  if (auto it = f.find("grey"); it != f.end()) grey = it->get<bool>();
}

}  // namespace engine
