#include "shell/FocusFrame.h"

#include <algorithm>
#include <string>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/DesktopUi.h"

namespace {

// The corner art's side; its stroke lies 0 to kInk in from the frame's edge, so it stays off
// the framed rectangle.
constexpr float kCorner = 24;
constexpr float kInk = 14, kGold = 7;
const engine::Color kInkColour = engine::Color::FromHex("#23284a");
const engine::Color kGoldColour = engine::Color::FromHex("#ffd23f");

// The control as drawn: its rectangle and those of the pictures and labels hung on it (the
// tag under a home screen button), not those of another control inside it.
void Bounds(engine::Node* n, bool top, engine::Rect& r) {
  if (!n->activeInHierarchy() || (!top && n->GetComponent<engine::Button>())) return;
  auto* rt = n->GetComponent<engine::RectTransform>();
  if (rt && (top || n->GetComponent<engine::Image>() || n->GetComponent<engine::Text>())) {
    const engine::Rect b = rt->WorldRect();
    if (b.w > 0 && b.h > 0) {
      const float x0 = std::min(r.x, b.x), y0 = std::min(r.y, b.y);
      const float x1 = std::max(r.x + r.w, b.x + b.w), y1 = std::max(r.y + r.h, b.y + b.h);
      r = {x0, y0, x1 - x0, y1 - y0};
    }
  }
  for (int i = 0; i < n->ChildCount(); ++i) Bounds(n->GetChild(i), false, r);
}

// Places a child by its centre, in the root's units from its top-left, y down.
void Place(engine::Node* n, float cx, float cy, float w, float h) {
  auto* rt = n->GetComponent<engine::RectTransform>();
  rt->sizeDelta = {w, h};
  rt->SetAnchoredPosition({cx, -cy});
}

}  // namespace

FocusFrame::~FocusFrame() { Show(nullptr); }

void FocusFrame::Build() {
  root_ = engine::Ref<engine::Node>(DesktopUi::NewScreen(kName));
  if (!root_) return;
  root_->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
  // Corners first: the edges' gold runs over the ends of their ink.
  const float turns[4] = {0, -90, 180, 90};  // top-left, top-right, bottom-right, bottom-left
  for (int i = 0; i < 4; ++i) {
    engine::Node* c = DesktopUi::Box(root_.get(), "corner" + std::to_string(i), {0, 1}, {}, {kCorner, kCorner},
                                     engine::Color::White(), "art/ui/focus_corner");
    c->GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
    c->SetLocalEulerAngles({0, 0, turns[i]});
  }
  for (int i = 0; i < 4; ++i) {
    engine::Node* e = DesktopUi::Box(root_.get(), "ink" + std::to_string(i), {0, 1}, {}, {1, 1}, kInkColour);
    e->GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
  }
  for (int i = 0; i < 4; ++i) {
    engine::Node* e = DesktopUi::Box(root_.get(), "gold" + std::to_string(i), {0, 1}, {}, {1, 1}, kGoldColour);
    e->GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
  }
  for (int i = 0; i < root_->ChildCount(); ++i)
    if (auto* image = root_->GetChild(i)->GetComponent<engine::Image>()) image->raycastTarget = false;
}

void FocusFrame::Show(engine::Node* around) {
  auto* rt = around ? around->GetComponent<engine::RectTransform>() : nullptr;
  if (rt == nullptr) {
    if (root_) engine::Node::Destroy(root_.get());
    root_ = {};
    return;
  }
  if (!root_) Build();
  if (!root_) return;
  if (engine::World* w = root_->world(); w && w->roots().back().get() != root_.get()) w->RaiseRoot(root_.get());
  // The node's rectangle is in canvas units; the frame's root is laid out in layout units.
  const float k = engine::Canvas::LayoutScale();
  engine::Rect r = rt->WorldRect();
  Bounds(around, true, r);
  const float m = kMargin / k;
  const float x0 = r.x / k - m - kInk, y0 = r.y / k - m - kInk;
  const float x1 = (r.x + r.w) / k + m + kInk, y1 = (r.y + r.h) / k + m + kInk;
  const float w = std::max(x1 - x0, 2 * kCorner), h = std::max(y1 - y0, 2 * kCorner);
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float left = cx - w * 0.5f, top = cy - h * 0.5f, right = cx + w * 0.5f, bottom = cy + h * 0.5f;
  const float half = kCorner * 0.5f;
  Place(root_->GetChild(0), left + half, top + half, kCorner, kCorner);
  Place(root_->GetChild(1), right - half, top + half, kCorner, kCorner);
  Place(root_->GetChild(2), right - half, bottom - half, kCorner, kCorner);
  Place(root_->GetChild(3), left + half, bottom - half, kCorner, kCorner);
  // The straight runs between the corners, overlapping them a little so no seam shows.
  const float run_w = w - 2 * kCorner + 4, run_h = h - 2 * kCorner + 4;
  const float mid = kInk * 0.5f;
  for (int layer = 0; layer < 2; ++layer) {
    const float t = layer == 0 ? kInk : kGold;
    const int first = 4 + layer * 4;
    Place(root_->GetChild(first + 0), cx, top + mid, run_w, t);
    Place(root_->GetChild(first + 1), right - mid, cy, t, run_h);
    Place(root_->GetChild(first + 2), cx, bottom - mid, run_w, t);
    Place(root_->GetChild(first + 3), left + mid, cy, t, run_h);
  }
}
