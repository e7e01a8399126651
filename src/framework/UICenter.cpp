/*
 * Moves the UI from one panel to another. OpenPanel and ReturnPrevPanel look the target up in the
 * registry, fall back on FindPanel, and hand it with the current panel to RunSwitch, which picks
 * the style. NoneAnim and Superimposed end in Finish at once; the animated styles start a
 * SwitchOver routine that puts the old panel away and calls Finish once its tween ends. The mask
 * covers the UI from the start of a switch until Finish, while current_panel and last_panel
 * already name the new state during the animation.
 */
#include "framework/UICenter.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/FrameProfile.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "framework/PanelObserver.h"

namespace Pebblekit {
namespace {

constexpr engine::Vec3 kZero{0, 0, 0};

}  // namespace

void UICenter::Awake() {
  instance = this;
  // Slides cross the canvas, which has the same width whatever the window.
  screen_width = engine::Canvas::kWidth + 4;
  mask = node()->Find("mask");
}

// A navigator that a later one has replaced leaves the newer instance published.
void UICenter::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// Null both for a name that was never registered and for an entry whose panel is gone.
PanelBase* UICenter::Registered(const std::string& name) const {
  const engine::Ref<PanelBase>* p = panel_dict.TryGet(name);
  return p ? p->get() : nullptr;
}

void UICenter::RegisterPanel(const std::string& name, PanelBase* panel) {
  // A known name only gets its new component, so a panel that registers again does not disturb
  // current_panel.
  if (panel_dict.ContainsKey(name)) {
    panel_dict.Set(name, panel);
    return;
  }
  if (!current_panel) current_panel = name;
  panel_dict.Add(name, panel);
}

// current_panel and last_panel keep the name, so going back to a logged-out panel passes through
// FindPanel.
void UICenter::LogoutPanel(const std::string& name) { panel_dict.Remove(name); }

void UICenter::CallPanelMethod(const std::string& name, int method, const PanelArgs& data) {
  if (PanelBase* p = Registered(name)) p->CallPanelMethod(method, data);
}

PanelBase* UICenter::FindPanel(const std::string& name) {
  engine::Node* n = nullptr;
  // Only direct children are searched, and the first with this name wins.
  for (int i = 0; i < node()->ChildCount() && n == nullptr; ++i)
    if (node()->GetChild(i)->name() == name) n = node()->GetChild(i);
  if (n == nullptr) {
    auto tpl = engine::Resources::LoadTemplate("UIPanel/" + name);
    if (tpl == nullptr) {
      engine::Log::Error("UICenter: no panel \"{}\": neither a child of {} nor a template UIPanel/{}", name,
                         node()->name(), name);
      return nullptr;
    }
    n = tpl->Instantiate(node());
    if (n == nullptr) return nullptr;
    // Bookkeeping stores the node's name as current_panel, so the copy must carry the name it was
    // asked for by.
    n->SetName(name);
    // Below the mask, so a running switch still covers it.
    if (mask && mask->parent() == node()) n->SetSiblingIndex(mask->SiblingIndex());
  }
  return n->GetComponent<PanelBase>();
}

void UICenter::OpenPanel(const std::string& panel_name, UIAnimType anim) {
  PanelBase* from = current_panel ? Registered(*current_panel) : nullptr;
  // Also true while the switch to that panel is still running, because Bookkeeping has already
  // named it.
  if (current_panel && panel_name == *current_panel) return;
  PanelBase* to = Registered(panel_name);
  if (to == nullptr) {
    to = FindPanel(panel_name);
    if (to == nullptr) return;
    to->UICenterInitPanel();
  }
  RunSwitch(from, to, anim);
}

bool UICenter::ReturnPrevPanel(UIAnimType anim) {
  if (!last_panel) return false;
  PanelBase* from = current_panel ? Registered(*current_panel) : nullptr;
  PanelBase* to = Registered(*last_panel);
  if (to == nullptr) {
    to = FindPanel(*last_panel);
    if (to == nullptr) return false;
    panel_dict.Set(*last_panel, to);
  }
  RunSwitch(from, to, anim);
  // Must follow RunSwitch, whose Bookkeeping has just set last_panel to the panel being left.
  // Going back is therefore a single step: after A, B and a return to A, another call gives false.
  last_panel.reset();
  return true;
}

void UICenter::RunSwitch(PanelBase* from, PanelBase* to, UIAnimType anim) {
  engine::FrameProfile::Mark("panel " + to->node()->name());
  switch (anim) {
    case UIAnimType::NONE: NoneAnim(from, to); break;
    case UIAnimType::SUPERIMPOSED: Superimposed(from, to); break;
    case UIAnimType::LEFTTORIGHT: Slide(from, to, 1.f); break;
    case UIAnimType::RIGHTTOLEFT: Slide(from, to, -1.f); break;
    case UIAnimType::MINTOMAX: MinToMax(from, to); break;
    case UIAnimType::ALPHA: AlphaShow(from, to); break;
    default: break;
  }
}

// Reads current_panel before overwriting it: with A on screen, opening B leaves last_panel A and
// current_panel B. In an animated switch the observer hears of the panel before it has arrived.
void UICenter::Bookkeeping(PanelBase* to) {
  last_panel = current_panel;
  current_panel = to->node()->name();
  PanelObserver::Get().Shown(*to);
}

void UICenter::ShowMask(bool on) {
  if (mask) mask->SetActive(on);
}

void UICenter::Finish(PanelBase* to) {
  to->OpenClick();
  ShowMask(false);
}

// A switch ends with the navigator (or with the panel whose tween it waits on), not when the
// navigator's node hides.
void UICenter::PlaySwitch(engine::Routine r) {
  if (engine::World* w = node()->world()) w->StartRoutine(nullptr, std::move(r), this);
}

// The new panel takes the taps in the frame the switch's tween ends, and the old one is put
// away then (put_away undoes its exit).
engine::Routine UICenter::SwitchOver(engine::TweenPtr tween, PanelBase* from, PanelBase* to, void (*put_away)(PanelBase*)) {
  // Either panel may be destroyed during the wait, so both are held as Refs and checked again
  // afterwards.
  const engine::Ref<PanelBase> old(from), now(to);
  co_await tween;
  if (PanelBase* o = old.get()) {
    // Stops the old node's tweens first, so that none writes over the pose put_away restores.
    engine::tw::Kill(o->node());
    put_away(o);
  }
  if (now) Finish(now.get());
}

void UICenter::NoneAnim(PanelBase* from, PanelBase* to) {
  ShowMask(true);
  if (from) {
    from->CloseClick();
    from->node()->SetActive(false);
  }
  to->node()->SetLocalPosition(kZero);
  to->node()->SetActive(true);
  Bookkeeping(to);
  Finish(to);
}

// Unlike NoneAnim, the old panel stays active and only gets CloseClick.
void UICenter::Superimposed(PanelBase* from, PanelBase* to) {
  ShowMask(true);
  if (from) from->CloseClick();
  to->node()->SetActive(true);
  to->node()->SetLocalPosition(kZero);
  Bookkeeping(to);
  Finish(to);
}

// direction +1: the new panel comes in from the left and the old one leaves to the right.
void UICenter::Slide(PanelBase* from, PanelBase* to, float direction) {
  ShowMask(true);
  if (from) from->CloseClick();
  to->CloseClick();
  engine::Node* in = to->node();
  // A wide window lays the panels out wider than the canvas (Canvas::LayoutSize): slide them clear.
  const float reach = std::max(screen_width, engine::Canvas::LayoutSize().x + 4);
  // With direction 1 the new panel starts at -reach and moves to 0 while the old one goes from its
  // place to +reach; -1 mirrors both.
  in->SetLocalPosition({-direction * reach, 0, 0});
  in->SetActive(true);
  engine::TweenPtr entrance = engine::tw::LocalMove(in, kZero, kSwitchSeconds);
  PlaySwitch(SwitchOver(entrance, from, to, [](PanelBase* o) {
    // MinToMax and AlphaShow set no position, so a panel left out here would later appear off
    // screen.
    o->node()->SetLocalPosition(kZero);
    o->node()->SetActive(false);
  }));
  // Nothing waits on this exit; the entrance, which lasts as long, ends the switch.
  if (from) engine::tw::LocalMove(from->node(), {direction * reach, 0, 0}, kSwitchSeconds);
  Bookkeeping(to);
}

void UICenter::MinToMax(PanelBase* from, PanelBase* to) {
  ShowMask(true);
  if (from) from->CloseClick();
  to->CloseClick();
  engine::Node* in = to->node();
  // Scaled to zero before it is activated, so it never shows at full size first.
  in->SetLocalScale(kZero);
  in->SetActive(true);
  engine::TweenPtr entrance = engine::tw::PopIn(in, engine::Vec3::One(), kSwitchSeconds);
  PlaySwitch(SwitchOver(entrance, from, to, [](PanelBase* o) {
    // The slides and the instant switches do not touch the scale, so a shrunken panel would stay
    // invisible in them.
    o->node()->SetLocalScale(engine::Vec3::One());
    o->node()->SetActive(false);
  }));
  if (from) engine::tw::PopOut(from->node(), kSwitchSeconds);
  Bookkeeping(to);
}

void UICenter::AlphaShow(PanelBase* from, PanelBase* to) {
  ShowMask(true);
  if (from) from->CloseClick();
  to->CloseClick();
  // A cross-fade needs a canvas group on both sides; otherwise the switch is instant, and
  // NoneAnim's Finish reopens the taps closed above.
  if (from == nullptr || from->GetCanvasGroup() == nullptr || to->GetCanvasGroup() == nullptr) {
    NoneAnim(from, to);
    return;
  }
  to->GetCanvasGroup()->alpha = 0;
  to->node()->SetLocalScale(engine::Vec3::One());
  to->node()->SetActive(true);
  // Waits on the old panel's fade: a destroyed old panel ends the switch there.
  engine::TweenPtr exit = engine::tw::Fade(from->GetCanvasGroup(), 0.f, kSwitchSeconds);
  PlaySwitch(SwitchOver(exit, from, to, [](PanelBase* o) {
    o->node()->SetActive(false);
    // Only this switch writes alpha, so a panel left at 0 would stay transparent in the others.
    if (o->GetCanvasGroup()) o->GetCanvasGroup()->alpha = 1;
  }));
  engine::tw::Fade(to->GetCanvasGroup(), 1.f, kSwitchSeconds);
  Bookkeeping(to);
}

}  // namespace Pebblekit
