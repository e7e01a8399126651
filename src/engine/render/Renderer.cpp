#include "engine/render/Renderer.h"

namespace engine {

const char* TextureKindName(TextureKind kind) {
  switch (kind) {
    case TextureKind::WORLD_SPRITE: return "world_sprites";
    case TextureKind::UI_SPRITE: return "ui_sprites";
    case TextureKind::TEXT: return "text";
    case TextureKind::OTHER: break;
  }
  return "other";
}

std::shared_ptr<Texture> Renderer::Upload(SDL_Surface* surface, TextureKind kind) {
  std::shared_ptr<Texture> tex = CreateTexture(surface);
  if (!tex) return tex;
  // The texture is handed out through an owner that takes its bytes off the tally when the
  // last user lets go of it.
  struct Counted {
    Counted(std::shared_ptr<Texture> t, std::shared_ptr<Tally> y, int k)
        : tex(std::move(t)), tally(std::move(y)), kind(k), bytes(int64_t(tex->width()) * tex->height() * 4) {
      tally->bytes[kind] += bytes;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { tally->bytes[kind] -= bytes; }
    std::shared_ptr<Texture> tex;
    std::shared_ptr<Tally> tally;
    int kind;
    int64_t bytes;
  };
  auto owner = std::make_shared<Counted>(std::move(tex), tally_, static_cast<int>(kind));
  Texture* raw = owner->tex.get();
  return std::shared_ptr<Texture>(std::move(owner), raw);
}

}  // namespace engine
