/*
 * Fits root canvases to the output and lists them in hierarchy order. One static state, shared by
 * all worlds, holds the output size, the top band and the enabled canvases; a change to the size
 * or the band refits each of them at once. The layout rectangle and its scale are computed from
 * that state on each call, and Fit writes them to the node.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <array>

#include "engine/ComponentRegistry.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct CanvasState {
  // Until the first frame sets it: an output of one pixel per canvas unit, at the layout height.
  int width = static_cast<int>(Canvas::kWidth), height = static_cast<int>(Canvas::kLayoutMinHeight);
  float top_band = 0;
  std::vector<Canvas*> live;
};

CanvasState& State() {
  static CanvasState s;
  return s;
}

// Child indices from the root down, root index first; false when deeper than the buffer.
int HierarchyPath(const Node* n, std::array<int, 64>& path) {
  int depth = 0;
  for (const Node* p = n; p && depth < int(path.size()); p = p->parent()) path[depth++] = p->SiblingIndex();
  const Node* root = n;
  while (root->parent()) root = root->parent();
  // A root's slot takes its index in the world's root list, so canvases under different roots
  // compare by that order.
  if (root->world() && depth > 0) {
    const auto& roots = root->world()->roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == root) path[depth - 1] = int(i);
  }
  std::reverse(path.begin(), path.begin() + depth);
  return depth;
}

// Compares paths index by index, a parent before its children: {0, 2}, then {0, 2, 1}, then {1}.
bool HierarchyLess(const Canvas* a, const Canvas* b) {
  std::array<int, 64> pa{}, pb{};
  const int na = HierarchyPath(a->node(), pa), nb = HierarchyPath(b->node(), pb);
  return std::lexicographical_compare(pa.begin(), pa.begin() + na, pb.begin(), pb.begin() + nb);
}

}  // namespace

void Canvas::SetOutputSize(int width, int height) {
  CanvasState& s = State();
  // An unchanged size returns before any refit, which matters for a call made each frame. Zero is
  // refused because Size and LayoutSize divide by these values.
  if (width <= 0 || height <= 0 || (s.width == width && s.height == height)) return;
  s.width = width;
  s.height = height;
  for (Canvas* c : s.live) c->Fit();
}

Vec2 Canvas::OutputSize() { return {float(State().width), float(State().height)}; }

Vec2 Canvas::Size() { return {kWidth, kWidth * float(State().height) / float(State().width)}; }

float Canvas::PixelScale() { return float(State().width) / kWidth; }

namespace {
// The space a root canvas lays out in: the canvas less the band above it.
Vec2 Below(float band) {
  const Vec2 s = Canvas::Size();
  // At least one unit of height stays, so the scale is above zero and dividing by it is finite.
  return {s.x, std::max(1.f, s.y - band)};
}
// A 1200×1600 output gives a 1080×1440 canvas: scale 1440 / 1920 = 0.75, layout 1440×1920.
float ScaleFor(Vec2 space) { return std::min(1.f, space.y / Canvas::kLayoutMinHeight); }
}  // namespace

float Canvas::LayoutScale() { return ScaleFor(Below(State().top_band)); }

Vec2 Canvas::LayoutSize() { return Below(State().top_band) * (1.f / LayoutScale()); }

void Canvas::SetTopBand(float units) {
  CanvasState& s = State();
  units = std::max(0.f, units);
  if (s.top_band == units) return;
  s.top_band = units;
  for (Canvas* c : s.live) c->Fit();
}

float Canvas::TopBand() { return State().top_band; }

float Canvas::layoutScale() const { return ScaleFor(Below(overTopBand ? 0.f : State().top_band)); }

Vec2 Canvas::layoutSize() const { return Below(overTopBand ? 0.f : State().top_band) * (1.f / layoutScale()); }

// With a band of 192 on a 1920 tall canvas the centre moves down 96, to 864, the middle of the
// 1728 left.
Vec2 Canvas::layoutOffset() const { return {0, overTopBand ? 0.f : -0.5f * (Size().y - Below(State().top_band).y)}; }

Canvas* Canvas::RootOf(const Node* node) {
  Canvas* found = nullptr;
  // The walk goes on past the first canvas found, so the outermost one wins.
  for (const Node* n = node; n; n = n->parent())
    if (auto* c = n->GetComponent<Canvas>()) found = c;
  return found;
}

bool Canvas::isRootCanvas() const { return node() && RootOf(node()) == this; }

void Canvas::RootCanvases(const World& world, std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : State().live)
    if (c->node()->world() == &world && c->isRootCanvas()) out.push_back(c);
  // Paths are distinct, so the order is total: no need for a (buffer-allocating) stable sort.
  if (out.size() > 1) std::sort(out.begin(), out.end(), HierarchyLess);
}

void Canvas::Fit() {
  // The rectangle is null until Awake; a nested canvas keeps its own.
  if (!rt_ || !isRootCanvas()) return;
  const Vec2 at = Size() * 0.5f + layoutOffset();
  const float k = layoutScale();
  rt_->anchorMin = rt_->anchorMax = rt_->pivot = {0.5f, 0.5f};
  rt_->sizeDelta = layoutSize();
  Node* n = node();
  n->SetLocalEulerAngles({});
  n->SetLocalScale({k, k, 1});
  n->SetPosition({at.x, at.y, n->position().z});
}

void Canvas::Awake() {
  rt_ = node()->GetComponent<RectTransform>();
  if (rt_ == nullptr) rt_ = node()->AddComponent<RectTransform>();
  if (World* w = node()->world()) Input::Install(*w);
}

void Canvas::OnEnable() {
  State().live.push_back(this);
  Fit();
}

void Canvas::OnDisable() {
  // The list holds raw pointers, so a canvas must leave it before it is destroyed.
  auto& v = State().live;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

}  // namespace engine

DELVORA_COMPONENT(engine::Canvas, "Canvas")
