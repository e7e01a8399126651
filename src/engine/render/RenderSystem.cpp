#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "engine/render/Camera.h"
#include "engine/FrameProfile.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/Template.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasDraw.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"


namespace engine {
namespace {
constexpr float kRadToDeg = 180.f / 3.14159265358979323846f;
}

RenderSystem::RenderSystem(World& world) : world_(world) {
  hook_ = world_.AddHook(World::Phase::RENDER, [this](World&) { Render(); });
  // Game code maps screen positions during Update: keep the camera's aspect current first.
  begin_hook_ = world_.AddHook(World::Phase::BEGIN_FRAME, [this](World&) {
    if (Camera* cam = Camera::main(); cam && renderer_ && renderer_->OutputHeight() > 0)
      cam->aspect = float(renderer_->OutputWidth()) / float(renderer_->OutputHeight());
  });
  ui_pass_ = [](World& w, Renderer& r) { DrawCanvas(w, r); };
}

RenderSystem::~RenderSystem() {
  world_.RemoveHook(hook_);
  world_.RemoveHook(begin_hook_);
}

void RenderSystem::SetRenderer(std::shared_ptr<Renderer> renderer) {
  cache_.reset();
  ranged_.clear();
  // A new renderer starts a new size history: its cache holds nothing of the old one's.
  resize_ = ResizeState::STEADY;
  sized_w_ = sized_h_ = 0;
  walks_left_.clear();
  renderer_ = std::move(renderer);
  if (renderer_) cache_ = std::make_unique<SpriteCache>(*renderer_);
}

void RenderSystem::Collect() {
  items_.clear();
  stack_.clear();
  const auto& roots = world_.roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack_.push_back(it->get());
  int index = 0;
  while (!stack_.empty()) {
    const Node* n = stack_.back();
    stack_.pop_back();
    if (!n->activeInHierarchy()) continue;
    for (const auto& c : n->components())
      if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get()); sr && sr->isActiveAndEnabled())
        items_.push_back({sr, sr->sortingOrder, index++});
    for (int i = n->ChildCount() - 1; i >= 0; --i) stack_.push_back(n->GetChild(i));
  }
  std::sort(items_.begin(), items_.end(),
            [](const Item& a, const Item& b) { return a.order != b.order ? a.order < b.order : a.index < b.index; });
}

void RenderSystem::Render() {
  if (!renderer_) return;
  FrameProfile::Scope timing(FrameProfile::RENDER);
  world_.MakeCurrent();
  Renderer& r = *renderer_;
  cache_->BeginFrame();
  WatchOutputSize();
  Camera* cam = Camera::main();
  const Color background = cam ? cam->backgroundColor : Color::Black();
  last_sprites_ = 0;
  occlusion_stats_ = {};
  const float ow = float(r.OutputWidth()), oh = float(r.OutputHeight());
  // Headless runs at full speed: nobody sees the world sprites, so do not sort and cull them.
  // The UI pass still runs, since it also fits the canvas to the output.
  if (cam && oh > 0 && cam->orthographicSize > 0 && r.ObservesDrawCalls()) {
    cam->aspect = ow / oh;
    Collect();
    const float ppu = oh / (2.f * cam->orthographicSize);
    draws_.clear();
    for (const Item& it : items_) {
      Draw d;
      if (Place(*it.sprite, *cam, ppu, &d)) draws_.push_back(d);
    }
    last_sprites_ = int(draws_.size());
    pieces_.clear();
    if (occlusion_) {
      Occlude(int(ow), int(oh));
      occlusion_stats_.covered = CoresCover(int(ow), int(oh));
    }
    if (occlusion_stats_.covered) r.ClearCovered(background);
    else r.Clear(background);
    for (const Draw& d : draws_) Emit(d);
  } else {
    r.Clear(background);
  }
  if (ui_pass_) ui_pass_(world_, r);
}

void RenderSystem::AddResizePrewarm(const std::string& key, std::function<void(RenderSystem&)> walk) {
  resize_walks_[key] = std::move(walk);
}

void RenderSystem::WatchOutputSize() {
  if (!renderer_->Draws()) return;
  const int w = renderer_->OutputWidth(), h = renderer_->OutputHeight();
  if (w <= 0 || h <= 0) return;
  if (sized_w_ == 0) {
    // The first size is the start-up one: the scenes prewarm for it themselves.
    sized_w_ = w, sized_h_ = h;
    return;
  }
  const long long frame = cache_->frame();
  switch (resize_) {
    case ResizeState::STEADY:
      if (w == sized_w_ && h == sized_h_) return;
      if (working_set_listener_) working_set_listener_(sized_w_, sized_h_);
      break;
    case ResizeState::LOADING:
      if (w == sized_w_ && h == sized_h_) {
        if (!walks_left_.empty()) {
          // One walk a frame: together they cost more than a frame has to spare.
          const auto it = resize_walks_.find(walks_left_.back());
          walks_left_.pop_back();
          if (it != resize_walks_.end()) it->second(*this);
          return;
        }
        if (cache_->pendingCount() > 0) return;
        resize_ = ResizeState::STEADY;
        rasters_when_loaded_ = cache_->rasterCount();
        Log::Info("prewarm for {}x{} in after {} frames: {} rasters", w, h, frame - resize_started_,
                  cache_->rasterCount() - rasters_before_resize_);
        if (working_set_listener_) working_set_listener_(w, h);
        return;
      }
      break;
    case ResizeState::SETTLING:
      if (w == seen_w_ && h == seen_h_) {
        if (frame - seen_since_ < kResizeSettleFrames) return;
        if (w == sized_w_ && h == sized_h_) {
          resize_ = ResizeState::STEADY;  // back where it was: its working set is still held
          return;
        }
        PrewarmForResize();
        return;
      }
      break;
  }
  resize_ = ResizeState::SETTLING;
  seen_w_ = w, seen_h_ = h;
  seen_since_ = frame;
}

void RenderSystem::PrewarmForResize() {
  sized_w_ = seen_w_, sized_h_ = seen_h_;
  resize_ = ResizeState::LOADING;
  ++resize_prewarms_;
  resize_started_ = cache_->frame();
  rasters_before_resize_ = cache_->rasterCount();
  Log::Info("output now {}x{}: prewarming the scene for it", sized_w_, sized_h_);
  cache_->RestartWorkingSet();
  // What shows now first (the workers take the jobs in order), the walks in the next frames.
  for (const auto& root : world_.roots()) Prewarm(*root);
  walks_left_.clear();
  for (auto it = resize_walks_.rbegin(); it != resize_walks_.rend(); ++it) walks_left_.push_back(it->first);
}

void RenderSystem::Prewarm(const Node& root) { PrewarmNodes(root, false); }

void RenderSystem::PrewarmInstance(const Node& root) { PrewarmNodes(root, true); }

void RenderSystem::PrewarmNodes(const Node& root, bool skip_ranged) {
  if (!renderer_ || !renderer_->Draws()) return;
  const Camera* cam = Camera::main();
  const float oh = float(renderer_->OutputHeight());
  const float ppu = cam && cam->orthographicSize > 0 ? oh / (2.f * cam->orthographicSize) : 0.f;
  // The canvas's scale as the next frame will fit it (Canvas's own is the last frame's).
  const float ui = float(renderer_->OutputWidth()) / Canvas::kWidth;
  stack_.clear();
  stack_.push_back(&root);
  while (!stack_.empty()) {
    const Node* n = stack_.back();
    stack_.pop_back();
    for (const auto& c : n->components()) {
      if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get()); sr && sr->sprite && ppu > 0) {
        // A new instance's sprite covered over its zoom range already: the camera now may be at
        // a zoom it never shows it at (the ground is made under the title's close-up).
        if (skip_ranged && ranged_.count(RangedKey(*sr->sprite, sr->grey))) continue;
        const Vec2 o = n->TransformPoint({0, 0});
        const Vec2 size = sr->DrawSize();
        const float w = size.x * (n->TransformPoint({1, 0}) - o).Length() * ppu;
        const float h = size.y * (n->TransformPoint({0, 1}) - o).Length() * ppu;
        if (w >= 0.5f && h >= 0.5f)
          cache_->Prewarm(*sr->sprite, int(std::ceil(w)), int(std::ceil(h)), sr->grey, TextureKind::WORLD_SPRITE);
      } else if (auto* img = dynamic_cast<Image*>(c.get()); img && img->sprite && ui > 0) {
        const auto* rt = n->GetComponent<RectTransform>();
        if (rt == nullptr) continue;
        const Rect r = img->DrawRect(rt->rect());
        const float w = r.w * ui, h = r.h * ui;
        if (w >= 0.5f && h >= 0.5f) cache_->Prewarm(*img->sprite, int(std::ceil(w)), int(std::ceil(h)), img->grey);
      }
    }
    for (int i = n->ChildCount() - 1; i >= 0; --i) stack_.push_back(n->GetChild(i));
  }
}

namespace {

Vec2 JsonVec2(const nlohmann::json& j, const char* key, Vec2 fallback) {
  if (!j.contains(key) || !j[key].is_array() || j[key].size() < 2) return fallback;
  return {j[key][0].get<float>(), j[key][1].get<float>()};
}

// The node a template node stands for: itself, or the nested template it names (kept alive
// in `keep`); null when that template cannot be loaded.
const nlohmann::json* Expanded(const nlohmann::json& node, std::shared_ptr<const Template>& keep) {
  if (!node.contains("template") || !node["template"].is_string()) return &node;
  keep = Resources::LoadTemplate(node["template"].get<std::string>());
  return keep ? &keep->json() : nullptr;
}

// Walks a template's nodes with each one's canvas-unit size, following nested templates.
void WalkUi(const nlohmann::json& node, Vec2 parent, int depth,
            const std::function<void(const nlohmann::json& image, Vec2 size)>& image) {
  if (depth > 16 || !node.is_object()) return;
  std::shared_ptr<const Template> nested;
  const nlohmann::json* n = Expanded(node, nested);
  if (n == nullptr) return;
  Vec2 size = parent;
  const nlohmann::json* img = nullptr;
  for (const auto* src : {n, &node}) {
    if (!src->contains("components") || !(*src)["components"].is_array()) continue;
    for (const auto& c : (*src)["components"]) {
      const std::string type = c.value("type", "");
      if (type == "RectTransform") {
        const Vec2 amin = JsonVec2(c, "anchorMin", {0.5f, 0.5f}), amax = JsonVec2(c, "anchorMax", {0.5f, 0.5f});
        const Vec2 delta = JsonVec2(c, "size", {100, 100});
        size = {(amax.x - amin.x) * parent.x + delta.x, (amax.y - amin.y) * parent.y + delta.y};
      } else if (type == "Image" && c.contains("sprite") && c["sprite"].is_string()) {
        img = &c;
      }
    }
  }
  if (img) image(*img, size);
  for (const auto* src : {n, &node})
    if (src->contains("children") && (*src)["children"].is_array())
      for (const auto& child : (*src)["children"]) WalkUi(child, size, depth + 1, image);
}

}  // namespace

void RenderSystem::Prewarm(const Template& ui) {
  if (!renderer_ || !renderer_->Draws()) return;
  const float ow = float(renderer_->OutputWidth()), oh = float(renderer_->OutputHeight());
  if (ow <= 0 || oh <= 0) return;
  const float k = ow / Canvas::kWidth;
  WalkUi(ui.json(), {Canvas::kWidth, Canvas::kWidth * oh / ow}, 0, [&](const nlohmann::json& img, Vec2 size) {
    auto sprite = Sprites::Get(img["sprite"].get<std::string>());
    if (!sprite || size.x <= 0 || size.y <= 0) return;
    float w = size.x, h = size.y;
    if (img.value("preserveAspect", false) && sprite->size().x > 0 && sprite->size().y > 0) {
      const float aspect = sprite->size().x / sprite->size().y;
      if (w / h > aspect) w = h * aspect;
      else h = w / aspect;
    }
    if (w * k >= 0.5f && h * k >= 0.5f)
      cache_->PrewarmLater(*sprite, int(std::ceil(w * k)), int(std::ceil(h * k)), img.value("grey", false));
  });
}

namespace {

// The largest scale each part of a skeleton takes in any clip, by the part's path: a part can
// rest at zero and only show when a clip grows it (the side drill).
using PartScales = std::map<std::string, Vec2, std::less<>>;

PartScales ClipScales(const nlohmann::json& skeleton) {
  PartScales out;
  const auto clips = skeleton.find("clips");
  if (clips == skeleton.end() || !clips->is_object()) return out;
  for (const auto& [name, clip] : clips->items()) {
    const auto keys = clip.find("keys");
    if (keys == clip.end() || !keys->is_array()) continue;
    for (const auto& k : *keys) {
      if (!k.contains("part") || !k["part"].is_string()) continue;
      const Vec2 s = JsonVec2(k, "scale", {0, 0});
      Vec2& m = out[k["part"].get<std::string>()];
      m = {std::max(m.x, std::abs(s.x)), std::max(m.y, std::abs(s.y))};
    }
  }
  return out;
}

struct SkeletonScope {
  const PartScales* parts = nullptr;
  std::string path;  // of the node below the skeleton's
};

// The clip's scale of a node below a skeleton: by its path, or by its name, as the clip finds it.
std::optional<Vec2> PartScale(const SkeletonScope& scope, const std::string& name) {
  if (scope.parts == nullptr) return std::nullopt;
  if (auto it = scope.parts->find(scope.path); it != scope.parts->end()) return it->second;
  if (auto it = scope.parts->find(name); it != scope.parts->end()) return it->second;
  return std::nullopt;
}

// Walks a world template's nodes with each one's scale down the tree, following nested templates.
void WalkWorld(const nlohmann::json& node, Vec2 parent, int depth, const SkeletonScope& scope,
               const std::function<void(const nlohmann::json& renderer, Vec2 scale)>& sprite) {
  if (depth > 16 || !node.is_object()) return;
  std::shared_ptr<const Template> nested;
  const nlohmann::json* n = Expanded(node, nested);
  if (n == nullptr) return;
  // The instance's own scale replaces the nested template's.
  Vec2 s = JsonVec2(node.contains("scale") ? node : *n, "scale", {1, 1});
  s = {std::abs(s.x), std::abs(s.y)};
  const std::string name = node.value("name", n->value("name", std::string("Node")));
  if (auto clip = PartScale(scope, name)) s = {std::max(s.x, clip->x), std::max(s.y, clip->y)};
  const Vec2 scale{parent.x * s.x, parent.y * s.y};
  PartScales own;
  for (const auto* src : {n, &node})
    if (src->contains("components") && (*src)["components"].is_array())
      for (const auto& c : (*src)["components"])
        if (c.value("type", "") == "SkeletonAnimation") own = ClipScales(c);
  SkeletonScope below = own.empty() ? scope : SkeletonScope{&own, ""};
  const std::string prefix = below.path.empty() ? "" : below.path + "/";
  for (const auto* src : {n, &node}) {
    if (src->contains("components") && (*src)["components"].is_array())
      for (const auto& c : (*src)["components"])
        if (c.value("type", "") == "SpriteRenderer" && c.contains("sprite") && c["sprite"].is_string()) sprite(c, scale);
    if (src->contains("children") && (*src)["children"].is_array())
      for (const auto& child : (*src)["children"]) {
        SkeletonScope inner{below.parts, prefix + child.value("name", std::string("Node"))};
        WalkWorld(child, scale, depth + 1, inner, sprite);
      }
    if (src == &node) break;
  }
}

}  // namespace

void RenderSystem::PrewarmWorld(const Template& world, float min_ppu, float max_ppu, float max_scale) {
  if (!renderer_ || !renderer_->Draws() || min_ppu <= 0 || max_ppu < min_ppu) return;
  max_scale = std::max(max_scale, 1.f);
  WalkWorld(world.json(), {1, 1}, 0, {}, [&](const nlohmann::json& c, Vec2 scale) {
    auto sprite = Sprites::Get(c["sprite"].get<std::string>());
    if (!sprite) return;
    const Vec2 size = c.contains("size") ? JsonVec2(c, "size", {0, 0}) : sprite->size() * 0.01f;
    const float w = std::abs(size.x) * scale.x, h = std::abs(size.y) * scale.y;
    const bool grey = c.value("grey", false);
    ranged_.insert(RangedKey(*sprite, grey));
    const float lo = min_ppu, hi = max_ppu * max_scale;
    if (w * hi < 0.5f || h * hi < 0.5f) return;
    // Sized as Place sizes its draws.
    cache_->PrewarmWorldRange(*sprite, std::max(1, int(std::ceil(w * lo))), std::max(1, int(std::ceil(h * lo))),
                              int(std::ceil(w * hi)), int(std::ceil(h * hi)), grey);
  });
}

bool RenderSystem::Place(const SpriteRenderer& sr, const Camera& cam, float ppu, Draw* out) {
  if (sr.color.a <= 0.f || (!sr.sprite && !sr.missing())) return false;
  const Node* n = sr.node();
  // The node's world axes: enough for scale, rotation and mirroring without a matrix type.
  const Vec2 o = n->TransformPoint({0, 0});
  const Vec2 ex = n->TransformPoint({1, 0}) - o, ey = n->TransformPoint({0, 1}) - o;
  const Vec2 size = sr.DrawSize();
  const float w = size.x * ex.Length() * ppu, h = size.y * ey.Length() * ppu;
  if (w < 0.5f || h < 0.5f) return false;
  const Renderer& r = *renderer_;
  const float ow = float(r.OutputWidth()), oh = float(r.OutputHeight());
  const Vec3 c = cam.node()->position();
  const float cx = ow * 0.5f + (o.x - c.x) * ppu, cy = oh * 0.5f - (o.y - c.y) * ppu;
  const float radius = 0.5f * std::sqrt(w * w + h * h);
  if (cx + radius < 0 || cy + radius < 0 || cx - radius > ow || cy - radius > oh) return false;

  // A mirrored transform draws as a horizontal flip along the opposite x axis.
  const bool mirrored = ex.x * ey.y - ex.y * ey.x < 0;
  const float angle = mirrored ? std::atan2(-ex.y, -ex.x) : std::atan2(ex.y, ex.x);
  const bool flip_x = sr.flipX != mirrored;
  const Texture* tex = sr.sprite ? cache_->Get(*sr.sprite, int(std::ceil(w)), int(std::ceil(h)), sr.grey,
                                               TextureKind::WORLD_SPRITE)
                                 : &cache_->Placeholder();
  if (tex == nullptr) return false;
  out->tex = tex;
  out->dst = {cx - w * 0.5f, cy - h * 0.5f, w, h};
  // Screen y points down, so a counter-clockwise world angle is a negative (clockwise) SDL one.
  out->angle = angle == 0.f ? 0.f : -angle * kRadToDeg;
  out->pivot = {w * 0.5f, h * 0.5f};
  out->flip_x = flip_x;
  out->flip_y = sr.flipY;
  out->tint = sr.color;
  // Turned, it may touch the whole square its diagonal spans.
  const float hx = out->angle == 0.f ? w * 0.5f : radius, hy = out->angle == 0.f ? h * 0.5f : radius;
  out->bounds = {std::max(0, int(std::floor(cx - hx))), std::max(0, int(std::floor(cy - hy))),
                 std::min(int(std::ceil(ow)), int(std::ceil(cx + hx))), std::min(int(std::ceil(oh)), int(std::ceil(cy + hy)))};
  out->first_piece = 0;
  out->pieces = -1;
  return true;
}

namespace {

// a minus c, as up to four boxes appended to out.
template <typename Box>
void Subtract(const Box& a, const Box& c, std::vector<Box>& out) {
  if (c.x1 <= a.x0 || c.x0 >= a.x1 || c.y1 <= a.y0 || c.y0 >= a.y1) {
    out.push_back(a);
    return;
  }
  if (c.y0 > a.y0) out.push_back({a.x0, a.y0, a.x1, c.y0});
  if (c.y1 < a.y1) out.push_back({a.x0, c.y1, a.x1, a.y1});
  const int y0 = std::max(a.y0, c.y0), y1 = std::min(a.y1, c.y1);
  if (c.x0 > a.x0) out.push_back({a.x0, y0, c.x0, y1});
  if (c.x1 < a.x1) out.push_back({c.x1, y0, a.x1, y1});
}

}  // namespace

void RenderSystem::Occlude(int ow, int oh) {
  cores_.clear();
  const bool pieces = renderer_->ExactClip();
  for (int i = int(draws_.size()) - 1; i >= 0; --i) {
    Draw& d = draws_[i];
    if (d.bounds.empty()) {
      d.pieces = 0;
      continue;
    }
    if (!cores_.empty()) {
      scratch_.assign(1, d.bounds);
      bool whole = false;
      for (const Box& c : cores_) {
        next_.clear();
        for (const Box& b : scratch_) Subtract(b, c, next_);
        scratch_.swap(next_);
        if (scratch_.empty()) break;
        if (int(scratch_.size()) > kMaxPieces) {
          whole = true;
          break;
        }
      }
      int64_t shown = 0;
      for (const Box& b : scratch_) shown += b.area();
      if (scratch_.empty()) {
        d.pieces = 0;
        ++occlusion_stats_.hidden;
        occlusion_stats_.pixels_saved += d.bounds.area();
      } else if (pieces && !whole && d.angle == 0.f && shown < d.bounds.area()) {
        // Clipped to what shows, each pixel still takes exactly what the whole draw gave it.
        d.first_piece = int(pieces_.size());
        d.pieces = int(scratch_.size());
        pieces_.insert(pieces_.end(), scratch_.begin(), scratch_.end());
        ++occlusion_stats_.pieced;
        occlusion_stats_.pixels_saved += d.bounds.area() - shown;
      }
    }
    // Its own cores hide what came before, at full alpha and square to the screen only.
    if (d.angle != 0.f || d.tint.a < 1.f || d.tex->opaqueCores().count == 0) continue;
    const float tw = float(d.tex->width()), th = float(d.tex->height());
    const float sx = d.dst.w / tw, sy = d.dst.h / th;
    const OpaqueCores& oc = d.tex->opaqueCores();
    for (int k = 0; k < oc.count; ++k) {
      const Rect& t = oc.rects[k];
      // A texel in from each side: filtering mixes the edge texel with its neighbour.
      const float u0 = d.flip_x ? tw - (t.x + t.w) : t.x, v0 = d.flip_y ? th - (t.y + t.h) : t.y;
      const float x0 = d.dst.x + (u0 + 1.f) * sx, x1 = d.dst.x + (u0 + t.w - 1.f) * sx;
      const float y0 = d.dst.y + (v0 + 1.f) * sy, y1 = d.dst.y + (v0 + t.h - 1.f) * sy;
      const Box b{std::max(0, int(std::ceil(x0))), std::max(0, int(std::ceil(y0))), std::min(ow, int(std::floor(x1))),
                  std::min(oh, int(std::floor(y1)))};
      if (b.area() >= kMinCoreSide * kMinCoreSide) cores_.push_back(b);
    }
  }
}

// After Occlude: whether the cores of the frame's draws leave no output pixel uncovered.
bool RenderSystem::CoresCover(int ow, int oh) {
  if (ow <= 0 || oh <= 0 || cores_.empty()) return false;
  scratch_.assign(1, Box{0, 0, ow, oh});
  for (const Box& c : cores_) {
    next_.clear();
    for (const Box& b : scratch_) Subtract(b, c, next_);
    scratch_.swap(next_);
    if (scratch_.empty()) return true;
    if (int(scratch_.size()) > kMaxPieces) return false;
  }
  return scratch_.empty();
}

void RenderSystem::Emit(const Draw& d) {
  if (d.pieces == 0) return;
  if (d.pieces < 0) {
    renderer_->DrawTexture(*d.tex, nullptr, d.dst, d.angle, d.pivot, d.flip_x, d.flip_y, d.tint);
    return;
  }
  for (int i = d.first_piece; i < d.first_piece + d.pieces; ++i) {
    const Box& b = pieces_[i];
    const Rect clip{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)};
    renderer_->SetClip(&clip);
    renderer_->DrawTexture(*d.tex, nullptr, d.dst, d.angle, d.pivot, d.flip_x, d.flip_y, d.tint);
  }
  renderer_->SetClip(nullptr);
}

}  // namespace engine
