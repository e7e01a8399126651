#include "support/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "engine/Node.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/ClipRect.h"
#include "support/Harness.h"

namespace support {
namespace {

using engine::Rect;
using engine::Vec2;

// Below this a graphic is taken as not shown (fading out, a hit area with no paint).
constexpr float kShownAlpha = 0.05f;
// A full-screen picture at least this opaque hides what was drawn before it: the dimming
// behind every overlay is 0.6.
constexpr float kCoverAlpha = 0.5f;
// Canvas units (2 px at 540 wide): glyph boxes carry the line's ascent and descent, so boxes
// that only touch or graze are not an overlap a player sees.
constexpr float kOverlapSlack = 4.f;
constexpr float kEdgeSlack = 2.f;
// The layer of the keys' focus frame.
constexpr const char* kFocusFrame = "HostFocus/";

Rect Union(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// A local rectangle of a node as a quad on the canvas (origin top-left, y down).
void ToCanvas(const Rect& local, const engine::UiTransform& xf, Vec2 canvas, Vec2 (&out)[4]) {
  const Vec2 corners[4] = {{local.x, local.y}, {local.x + local.w, local.y}, {local.x + local.w, local.y + local.h},
                           {local.x, local.y + local.h}};
  for (int i = 0; i < 4; ++i) {
    const Vec2 q{corners[i].x * xf.scale.x, corners[i].y * xf.scale.y};
    const Vec2 p{xf.pos.x + q.x * xf.cos - q.y * xf.sin, xf.pos.y + q.x * xf.sin + q.y * xf.cos};
    out[i] = {p.x + canvas.x * 0.5f, canvas.y * 0.5f - p.y};
  }
}

Rect Bounds(const Vec2 (&c)[4]) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// How far two quads overlap along an axis.
float Depth(const LayoutItem& a, const LayoutItem& b, Vec2 axis) {
  float a0 = 1e30f, a1 = -1e30f, b0 = 1e30f, b1 = -1e30f;
  for (int i = 0; i < 4; ++i) {
    const float pa = a.corners[i].x * axis.x + a.corners[i].y * axis.y;
    const float pb = b.corners[i].x * axis.x + b.corners[i].y * axis.y;
    a0 = std::min(a0, pa), a1 = std::max(a1, pa), b0 = std::min(b0, pb), b1 = std::max(b1, pb);
  }
  return std::min(a1, b1) - std::max(a0, b0);
}

// Separating axes of the two quads (rotated labels on a wheel are not their bounding boxes).
bool Overlap(const LayoutItem& a, const LayoutItem& b) {
  const Rect i = Intersect(a.rect, b.rect);
  if (i.w <= kOverlapSlack || i.h <= kOverlapSlack) return false;
  for (const LayoutItem* q : {&a, &b})
    for (int e = 0; e < 2; ++e) {
      const Vec2 d = q->corners[e + 1] - q->corners[e];
      const float len = d.Length();
      if (len <= 0) continue;
      if (Depth(a, b, {-d.y / len, d.x / len}) <= kOverlapSlack) return false;
    }
  return true;
}

bool HasText(const engine::Node* n) {
  for (int i = 0; i < n->ChildCount(); ++i) {
    const engine::Node* c = n->GetChild(i);
    if (!c->activeSelf()) continue;
    if (c->GetComponent<engine::Text>() || HasText(c)) return true;
  }
  return false;
}

// The drawn glyph box of a text in its node's local space, as Text::Draw places it.
Rect GlyphBox(const engine::Text& t, const engine::UiNode& u, float k) {
  const Rect box = u.LocalRect();
  const float w = t.textureWidth() / k, h = t.textureHeight() / k;
  float x = box.x + (box.w - w) * 0.5f;
  const float o = t.outlineWidth > 0 ? std::max(1.f, std::round(t.outlineWidth * k)) / k : 0.f;
  if (t.alignment == engine::Text::Alignment::LEFT) x = box.x - o;
  if (t.alignment == engine::Text::Alignment::RIGHT) x = box.x + box.w - w + o;
  return {x, box.y + (box.h - h) * 0.5f, w, h};
}

const engine::Node* LayerOf(const engine::Node* n, const engine::Node* canvas) {
  while (n && n->parent() && n->parent() != canvas) n = n->parent();
  return n;
}

std::string PathBelow(const engine::Node* n, const engine::Node* canvas) {
  std::string path = n->name();
  for (const engine::Node* p = n->parent(); p && p != canvas->parent(); p = p->parent()) path = p->name() + "/" + path;
  return path;
}

class Collector {
 public:
  Collector(engine::Canvas& canvas, std::vector<LayoutItem>& out) : canvas_(canvas), out_(out) {}

  bool Visit(const engine::UiNode& u) {
    for (int i = 0; i < u.graphicCount; ++i) {
      engine::Graphic* g = u.graphics[i];
      if (!g->enabled()) continue;
      if (auto* c = dynamic_cast<ClipRect*>(g)) {
        clip_on_ = c->mode == ClipRect::Mode::BEGIN;
        if (clip_on_) {
          Vec2 q[4];
          ToCanvas(u.LocalRect(), u.xf, size_, q);
          clip_ = Bounds(q);
        }
      } else if (auto* t = dynamic_cast<engine::Text*>(g)) {
        AddText(*t, u);
      } else if (auto* img = dynamic_cast<engine::Image*>(g)) {
        AddImage(*img, u);
      }
    }
    auto* b = u.node->GetComponent<engine::Button>();
    if (b && b->enabled() && u.alpha >= kShownAlpha) Add(LayoutItem::Kind::BUTTON, u, u.LocalRect());
    return true;
  }

 private:
  void AddText(const engine::Text& t, const engine::UiNode& u) {
    if (t.text.empty() || t.color.a * u.alpha < kShownAlpha || t.textureWidth() == 0) return;
    LayoutItem* item = Add(LayoutItem::Kind::TEXT, u, GlyphBox(t, u, k_));
    if (item == nullptr) return;
    item->text = t.text;
    item->px = t.fontSize * std::min(std::fabs(u.xf.scale.x), std::fabs(u.xf.scale.y)) * k_;
  }

  void AddImage(const engine::Image& img, const engine::UiNode& u) {
    const float alpha = img.color.a * u.alpha;
    if (alpha < kShownAlpha) return;
    const Rect local = img.DrawRect(u.LocalRect());
    Vec2 q[4];
    ToCanvas(local, u.xf, size_, q);
    const Rect r = Bounds(q);
    const bool full = r.x <= 1 && r.y <= 1 && r.x + r.w >= size_.x - 1 && r.y + r.h >= size_.y - 1;
    if (full) {
      if (alpha >= kCoverAlpha) out_.clear();
      return;
    }
    if (LayoutItem* item = Add(LayoutItem::Kind::IMAGE, u, local)) item->backs_text = HasText(u.node);
  }

  LayoutItem* Add(LayoutItem::Kind kind, const engine::UiNode& u, const Rect& local) {
    LayoutItem item;
    ToCanvas(local, u.xf, size_, item.corners);
    Rect r = Bounds(item.corners);
    if (clip_on_) {
      r = Intersect(r, clip_);
      // Scrolled lists are upright: the clipped box is the part that shows.
      if (u.xf.angle == 0) item.corners[0] = {r.x, r.y}, item.corners[1] = {r.x + r.w, r.y},
                           item.corners[2] = {r.x + r.w, r.y + r.h}, item.corners[3] = {r.x, r.y + r.h};
    }
    if (r.w <= 0.5f || r.h <= 0.5f) return nullptr;
    // Wholly off the canvas: parked until a tween brings it in, not shown.
    if (Intersect(r, {0, 0, size_.x, size_.y}).w <= 0 || Intersect(r, {0, 0, size_.x, size_.y}).h <= 0) return nullptr;
    item.kind = kind;
    item.node = u.node;
    item.path = PathBelow(u.node, canvas_.node());
    item.rect = r;
    item.layer = LayerOf(u.node, canvas_.node());
    out_.push_back(std::move(item));
    return &out_.back();
  }

  engine::Canvas& canvas_;
  std::vector<LayoutItem>& out_;
  const Vec2 size_ = engine::Canvas::Size();
  const float k_ = engine::Canvas::PixelScale();
  bool clip_on_ = false;
  Rect clip_;
};

bool Glob(const char* p, const char* s) {
  if (*p == 0) return *s == 0;
  if (*p == '*') return Glob(p + 1, s) || (*s && Glob(p, s + 1));
  return *s && *p == *s && Glob(p + 1, s + 1);
}

// The pattern names the end of the path, from a path element on.
bool EndsWith(const std::string& path, const std::string& pattern) {
  return Glob(pattern.c_str(), path.c_str()) || Glob(("*/" + pattern).c_str(), path.c_str());
}

bool Allowed(const LayoutRules& rules, const LayoutItem& a, const LayoutItem& b) {
  for (const auto& al : rules.allowed)
    if ((EndsWith(a.path, al.a) && EndsWith(b.path, al.b)) || (EndsWith(a.path, al.b) && EndsWith(b.path, al.a)))
      return true;
  return false;
}

bool Inside(const engine::Node* n, const engine::Node* ancestor) {
  for (; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}

std::string Describe(const LayoutItem& i) {
  static const char* kinds[] = {"text", "button", "picture"};
  char box[96];
  std::snprintf(box, sizeof box, " [%.0f,%.0f %.0fx%.0f]", i.rect.x, i.rect.y, i.rect.w, i.rect.h);
  std::string s = std::string(kinds[int(i.kind)]) + " " + i.path;
  if (!i.text.empty()) {
    std::string t = i.text;
    std::replace(t.begin(), t.end(), '\n', ' ');
    s += " \"" + t + "\"";
  }
  return s + box;
}

// Whether a and b (a drawn before b) overlapping is a fault.
bool Clash(const LayoutItem& a, const LayoutItem& b) {
  using K = LayoutItem::Kind;
  const bool same_layer = a.layer == b.layer;
  if (a.kind == K::IMAGE && b.kind == K::IMAGE) return false;
  if (a.kind == K::IMAGE || b.kind == K::IMAGE) {
    const LayoutItem& pic = a.kind == K::IMAGE ? a : b;
    const LayoutItem& other = a.kind == K::IMAGE ? b : a;
    // Another panel's picture showing through, or a picture drawn over a label.
    if (!same_layer) return true;
    if (&pic != &b || other.kind != K::TEXT || Inside(other.node, pic.node) || Inside(pic.node, other.node))
      return false;
    // A label's background laid over another label, or any picture hiding most of one. A glow
    // or a pointing hand that only grazes a label is part of the design.
    const Rect i = Intersect(pic.rect, other.rect);
    return pic.backs_text || i.w * i.h >= 0.5f * other.rect.w * other.rect.h;
  }
  // A label, a badge or a nested control inside a button belongs to it.
  if (a.kind == K::BUTTON && Inside(b.node, a.node)) return false;
  if (b.kind == K::BUTTON && Inside(a.node, b.node)) return false;
  return true;
}

}  // namespace

// The legibility floor, in output pixels of the window checked (540 wide for the phone shapes). At
// 540 wide a 14 px text is about 10.5 pt on a 96-dpi desktop, the size of the smallest labels a
// desktop shows; in the house font (a bold rounded face with a small x-height) smaller digits such
// as 3, 6, 8 and 9 run together. On a 1080-wide phone the same text is 28 px. Every label of the
// layouts is drawn at 28 canvas units or more, so the floor is what the art direction already means,
// and what a scaled-down button or a shrunk 3:4 screen must not fall under.
const LayoutRules& DefaultLayoutRules() {
  static const LayoutRules rules{
      14.f,
      {
          {"UIManager/fish_icon", "*", "a picked-up item flies from the driller to the haul over the in-game bars"},
          {"HostToast/*", "*", "a toast floats over whatever is under it for two seconds, as the phone's own does"},
          {"SaveNoticeStrip/*", "ShopPanel/arm*",
           "the save strip's band takes the top of the screen, where the shop's crane comes down from"},
          {"StartPanel/coin/*", "GamePanel/coin/*",
           "the home and in-game screens have their coin totals in one place: they cross-fade into each other"},
      },
      {
          {"ShopPanel/btn_body/btn_body*",
           "the robot strip scrolls sideways: the neighbours of the chosen robot peek in at the edges"},
      },
  };
  return rules;
}

std::vector<LayoutItem> CollectLayout(Harness& h, int width, int height, const std::filesystem::path& png) {
  std::vector<LayoutItem> items;
  std::shared_ptr<engine::SdlRenderer> shot = engine::SdlRenderer::CreateOffscreen(width, height);
  if (shot == nullptr) return items;
  engine::RenderSystem& rs = h.render();
  rs.SetRenderer(shot);
  rs.Render();
  if (!png.empty()) {
    std::filesystem::create_directories(png.parent_path());
    shot->SaveFrame(png);
  }
  std::vector<engine::Canvas*> canvases;
  engine::Canvas::RootCanvases(h.world(), canvases);
  for (engine::Canvas* c : canvases) {
    Collector collect(*c, items);
    engine::CanvasWalker::Walk(*c, [&collect](const engine::UiNode& u) { return collect.Visit(u); });
  }
  rs.SetRenderer(h.sharedRenderer());
  return items;
}

std::vector<std::string> CheckLayout(const std::vector<LayoutItem>& items, Vec2 canvas, const LayoutRules& rules) {
  using K = LayoutItem::Kind;
  std::vector<std::string> faults;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& a = items[i];
    if (a.kind == K::IMAGE) continue;
    const Rect& r = a.rect;
    const bool cut = r.x < -kEdgeSlack || r.y < -kEdgeSlack || r.x + r.w > canvas.x + kEdgeSlack ||
                     r.y + r.h > canvas.y + kEdgeSlack;
    if (cut && std::none_of(rules.cut.begin(), rules.cut.end(), [&a](const AllowedCut& c) { return EndsWith(a.path, c.path); }))
      faults.push_back("cut by the screen's edge: " + Describe(a));
    if (a.kind == K::TEXT && a.px < rules.min_text_px) {
      char px[64];
      std::snprintf(px, sizeof px, " is %.1f px, below %.0f", a.px, rules.min_text_px);
      faults.push_back("too small: " + Describe(a) + px);
    }
  }
  // The keys' focus frame rings one control: it may lie over what it rings, and nothing else.
  auto in_frame = [](const LayoutItem& x) { return x.path.rfind(kFocusFrame, 0) == 0; };
  std::optional<Rect> ring;
  for (const LayoutItem& x : items)
    if (in_frame(x)) ring = ring ? Union(*ring, x.rect) : x.rect;
  auto ringed = [&ring](const LayoutItem& x) {
    return ring && x.rect.x >= ring->x - 1 && x.rect.y >= ring->y - 1 && x.rect.x + x.rect.w <= ring->x + ring->w + 1 &&
           x.rect.y + x.rect.h <= ring->y + ring->h + 1;
  };
  if (ring && (ring->x < -kEdgeSlack || ring->y < -kEdgeSlack || ring->x + ring->w > canvas.x + kEdgeSlack ||
               ring->y + ring->h > canvas.y + kEdgeSlack)) {
    char box[96];
    std::snprintf(box, sizeof box, " [%.0f,%.0f %.0fx%.0f]", ring->x, ring->y, ring->w, ring->h);
    faults.push_back(std::string("cut by the screen's edge: the focus frame") + box);
  }
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j) {
      const LayoutItem &a = items[i], &b = items[j];
      if (!Overlap(a, b) || !Clash(a, b) || Allowed(rules, a, b)) continue;
      if (in_frame(a) != in_frame(b) && ringed(in_frame(a) ? b : a)) continue;
      faults.push_back("overlap: " + Describe(a) + " and " + Describe(b));
    }
  return faults;
}

std::vector<std::string> CheckScreen(Harness& h, const Aspect& aspect, const LayoutRules& rules,
                                     const std::filesystem::path& png) {
  const auto items = CollectLayout(h, aspect.width, aspect.height, png);
  return CheckLayout(items, {engine::Canvas::kWidth, engine::Canvas::kWidth * aspect.height / aspect.width}, rules);
}

}  // namespace support
