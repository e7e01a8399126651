/*
 * Works out what a key press could tap on the screen and how the focus moves between those
 * targets. Collect walks one layer, which is the host card, a tip or the current panel, and keeps
 * the buttons a tap would reach. Default and Neighbour choose from what was collected, and
 * TapPoint turns the choice into a point to tap. Nothing is kept between calls, so a collected
 * list describes the screen at that moment and has to be collected again when the screen changes.
 */
#include "shell/FocusTargets.h"

#include <cmath>
#include <string>

#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/UICenter.h"

using engine::Input;
using engine::Vec2;

namespace {

bool InCanvas(Vec2 p) { return p.x >= 0 && p.x <= engine::Canvas::kWidth && p.y >= 0 && p.y <= Input::canvasHeight(); }

// A tap at the button's centre reaches it: nothing drawn over it takes the tap first.
bool Reachable(engine::World& world, engine::Button* b) {
  const Vec2 c = FocusTargets::CentreOf(b->node());
  return InCanvas(c) && engine::EventSystem::ButtonAt(world, c) == b;
}

// Adds a parent before its children, in tree order, which Default relies on to find the topmost of
// two equal names. An inactive node, or skip, drops out with everything below it.
void Buttons(engine::World& world, engine::Node* n, const engine::Node* skip, std::vector<FocusTarget>& out) {
  if (!n->activeInHierarchy() || n == skip) return;
  if (auto* b = n->GetComponent<engine::Button>(); FocusTargets::Live(b) && Reachable(world, b))
    out.push_back({FocusTarget::Kind::BUTTON, engine::Ref<engine::Node>(n)});
  for (int i = 0; i < n->ChildCount(); ++i) Buttons(world, n->GetChild(i), skip, out);
}

engine::Node* FindTip(engine::Node* n) {
  if (!n->activeInHierarchy()) return nullptr;
  // The parent test makes the result the node that directly holds close_text, not some ancestor of
  // it.
  if (engine::Node* close = n->Find("close_text"); close && close->parent() == n && close->activeSelf()) return n;
  for (int i = 0; i < n->ChildCount(); ++i)
    if (engine::Node* t = FindTip(n->GetChild(i))) return t;
  return nullptr;
}

bool IsCurrent(const char* name) {
  auto* ui = Pebblekit::UICenter::instance;
  return ui && ui->IsCurrent(name);
}

}  // namespace

bool FocusTargets::Live(const engine::Button* b) {
  return b && b->interactable && b->isActiveAndEnabled() && b->node()->activeInHierarchy();
}

Vec2 FocusTargets::CentreOf(const engine::Node* n) {
  auto* rt = n ? const_cast<engine::Node*>(n)->GetComponent<engine::RectTransform>() : nullptr;
  if (rt == nullptr) return {};
  const engine::Rect r = rt->WorldRect();
  // WorldRect counts y down from the top while taps count it up, hence the flip: on a canvas 1920
  // high, a rectangle at y 100 with height 200 has its centre at 1720.
  return {r.x + r.w * 0.5f, Input::canvasHeight() - (r.y + r.h * 0.5f)};
}

engine::Node* FocusTargets::CurrentPanel() {
  auto* ui = Pebblekit::UICenter::instance;
  if (ui == nullptr || !ui->current_panel) return nullptr;
  engine::Node* n = ui->node()->Find(*ui->current_panel);
  return n && n->activeInHierarchy() ? n : nullptr;
}

engine::Node* FocusTargets::Tip() {
  engine::Node* panel = CurrentPanel();
  return panel ? FindTip(panel) : nullptr;
}

std::optional<Vec2> FocusTargets::OpenGround() {
  if (!IsCurrent("StartPanel")) return std::nullopt;
  // The middle band, where nothing is drawn over the ground.
  const float h = Input::canvasHeight();
  // Tries fifteen points, from the middle height outwards, and takes the first with no UI over it.
  // At a height of 1920 the first is 540, 960.
  for (float f : {0.5f, 0.42f, 0.58f, 0.34f, 0.66f})
    for (float x : {540.f, 360.f, 720.f})
      if (!Input::IsPointerOverUI({x, h * f})) return Vec2{x, h * f};
  return std::nullopt;
}

std::vector<FocusTarget> FocusTargets::Collect(engine::World& world, engine::Node* host) {
  std::vector<FocusTarget> out;
  if (host) {
    Buttons(world, host, nullptr, out);
    return out;
  }
  // A tip is listed even while it is still sliding in; TapPoint is what holds the press back until
  // its centre is on the canvas.
  if (engine::Node* tip = Tip()) return {{FocusTarget::Kind::TIP, engine::Ref<engine::Node>(tip)}};
  engine::Node* panel = CurrentPanel();
  if (panel == nullptr) return out;
  if (OpenGround())
    // The layout's box around the words of "TAP TO DIG", clear of the buttons beside them.
    if (engine::Node* hint = panel->Find("tap_hint/dig_focus"))
      out.push_back({FocusTarget::Kind::GROUND, engine::Ref<engine::Node>(hint)});
  // On other panels pad is null, which matches no node, so nothing is skipped.
  const engine::Node* pad = panel->name() == "GamePanel" ? panel->Find("btn_dir") : nullptr;
  Buttons(world, panel, pad, out);
  return out;
}

std::optional<Vec2> FocusTargets::TapPoint(engine::World&, const FocusTarget& t) {
  if (!t.node) return std::nullopt;
  // The hint's node is just what gets framed. The point is searched for again at each press, as
  // something may have covered the ground since Collect.
  if (t.kind == FocusTarget::Kind::GROUND) return OpenGround();
  // A player cannot tap what is still off screen (a tip sliding in).
  const Vec2 c = CentreOf(t.node.get());
  if (!InCanvas(c)) return std::nullopt;
  return c;
}

// An empty list also gives 0, so check for that before indexing. The names form the outer loop: a
// btn_start anywhere in the list beats a btn_close.
size_t FocusTargets::Default(const std::vector<FocusTarget>& targets) {
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i].kind == FocusTarget::Kind::GROUND) return i;
  for (const char* name : kMainNames)
    // The last in drawing order is the one on top (a result card over its screen).
    for (size_t i = targets.size(); i-- > 0;)
      if (targets[i].node->name() == name) return i;
  return 0;
}

std::optional<size_t> FocusTargets::Neighbour(Vec2 from, const std::vector<Vec2>& others, Dir d) {
  std::optional<size_t> best;
  float best_cost = 0;
  for (size_t i = 0; i < others.size(); ++i) {
    const Vec2 v = others[i] - from;
    const float along = d == Dir::LEFT ? -v.x : d == Dir::RIGHT ? v.x : d == Dir::UP ? v.y : -v.y;
    const float across = d == Dir::LEFT || d == Dir::RIGHT ? std::fabs(v.y) : std::fabs(v.x);
    // Drops whatever is level with the start or behind it, including the start itself if it is
    // among others.
    if (along <= 1.f) continue;
    // Going right from 0,0, a target at 100,60 costs 100 + 120 = 220 and loses to one at 200,0,
    // which costs 200. On a tie the earlier one stays.
    const float cost = along + 2.f * across;
    if (!best || cost < best_cost) {
      best = i;
      best_cost = cost;
    }
  }
  return best;
}
