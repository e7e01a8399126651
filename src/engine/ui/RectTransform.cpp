/*
 * Turns anchors, pivot and sizeDelta into a node's size and position, and keeps the node's
 * localPosition in step with them. Sizes are computed on demand by recursion up the parents and
 * change nothing. Positions go through Layout, which records in offset_ the anchor offset already
 * contained in localPosition. Reading or writing an anchored position therefore runs RefreshChain
 * first, so that offset_ matches the current parents.
 */
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "engine/ComponentRegistry.h"
#include "engine/Template.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

RectTransform* ParentRect(const Node* n) {
  for (Node* p = n->parent(); p; p = p->parent())
    if (auto* rt = p->GetComponent<RectTransform>()) return rt;
  return nullptr;
}

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

}  // namespace

Vec2 RectTransform::size() const {
  const Vec2 p = ParentSize();
  return {(anchorMax.x - anchorMin.x) * p.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * p.y + sizeDelta.y};
}

Rect RectTransform::rect() const {
  const Vec2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::ParentSize() const {
  if (!node()) return {};
  const RectTransform* p = ParentRect(node());
  return p ? p->size() : Vec2{};
}

Vec2 RectTransform::ParentPivot() const {
  const RectTransform* p = node() ? ParentRect(node()) : nullptr;
  return p ? p->pivot : Vec2{0.5f, 0.5f};
}

// With both anchors and the pivot at y = 1, in a parent 100 high whose pivot y is 0.5, the y
// result is (1 - 0.5) * 100 = 50, the parent's top edge.
Vec2 RectTransform::AnchorOffset(Vec2 parent_size, Vec2 parent_pivot) const {
  const Vec2 at{Lerp(anchorMin.x, anchorMax.x, pivot.x), Lerp(anchorMin.y, anchorMax.y, pivot.y)};
  return Mul(at - parent_pivot, parent_size);
}

// Shifts localPosition only by the change in offset, so moves made elsewhere survive. If the y
// offset goes from 50 to 80, a node at y = 40 moves to 70 and stays 10 below its anchor point.
Vec2 RectTransform::Layout(Vec2 parent_size, Vec2 parent_pivot) {
  const Vec2 off = AnchorOffset(parent_size, parent_pivot);
  if (!(off == offset_)) {
    Vec3 lp = node()->localPosition();
    lp.x += off.x - offset_.x;
    lp.y += off.y - offset_.y;
    node()->SetLocalPosition(lp);
    offset_ = off;
  }
  return {(anchorMax.x - anchorMin.x) * parent_size.x + sizeDelta.x,
          (anchorMax.y - anchorMin.y) * parent_size.y + sizeDelta.y};
}

void RectTransform::RefreshChain() {
  // Top-down, so each parent's size is final before its child reads it.
  std::array<RectTransform*, 64> chain{};
  int n = 0;
  for (Node* p = node(); p && n < int(chain.size()); p = p->parent())
    if (auto* rt = p->GetComponent<RectTransform>()) chain[n++] = rt;
  // The topmost rectangle lays out against a zero-sized parent, so its size is its sizeDelta and
  // its offset is zero.
  Vec2 size{}, piv{0.5f, 0.5f};
  for (int i = n - 1; i >= 0; --i) {
    size = chain[i]->Layout(size, piv);
    piv = chain[i]->pivot;
  }
}

Vec2 RectTransform::anchoredPosition() {
  RefreshChain();
  // Read after the refresh, which may itself have moved the node.
  const Vec3 lp = node()->localPosition();
  return {lp.x - offset_.x, lp.y - offset_.y};
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  RefreshChain();
  const Vec3 lp = node()->localPosition();
  node()->SetLocalPosition({p.x + offset_.x, p.y + offset_.y, lp.z});
}

Rect RectTransform::WorldRect() {
  RefreshChain();
  Canvas* canvas = Canvas::RootOf(node());
  const Rect r = rect();
  const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 c : corners) {
    Vec2 p = node()->TransformPoint(c);
    // Relative to the canvas centre, in canvas units: the root's own layout scale and place apply.
    if (canvas) p = p - Vec2{canvas->node()->position().x, canvas->node()->position().y} + canvas->layoutOffset();
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Canvas space has its origin at the canvas centre, y up.
  const Vec2 cs = canvas ? canvas->size() : Vec2{};
  // On a canvas of 1000 x 600, corners spanning x -50..50 and y 200..300 give {450, 0, 100, 100}.
  // Without a canvas cs is zero and only the y flip remains.
  return {x0 + cs.x * 0.5f, cs.y * 0.5f - y1, x1 - x0, y1 - y0};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
}

void RectTransform::Load(const nlohmann::json& f, TemplateContext& ctx) {
  if (f.contains("anchorMin")) anchorMin = TemplateContext::ToVec2(f["anchorMin"]);
  if (f.contains("anchorMax")) anchorMax = TemplateContext::ToVec2(f["anchorMax"]);
  if (f.contains("pivot")) pivot = TemplateContext::ToVec2(f["pivot"]);
  if (f.contains("size")) sizeDelta = TemplateContext::ToVec2(f["size"]);
  if (f.contains("pos")) {
    // The parent's layout is not known yet: keep the node at the anchor point plus pos; the
    // first layout adds the anchor offset.
    const Vec2 p = TemplateContext::ToVec2(f["pos"]);
    const Vec3 lp = node()->localPosition();
    node()->SetLocalPosition({p.x + offset_.x, p.y + offset_.y, lp.z});
  }
}

}  // namespace engine

DELVORA_COMPONENT(engine::RectTransform, "RectTransform")
