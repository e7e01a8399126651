/*
 * Turns touches into button presses and releases. At the start of a frame the hook updates the
 * input and then runs Process, which finds buttons by raycast and remembers in held_ which finger
 * holds which button until that touch ends, is cancelled or disappears.
 */
#include "engine/ui/EventSystem.h"

#include <vector>

#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"

namespace engine {
namespace {

// Shared between raycasts so that the list's capacity is reused.
std::vector<Canvas*>& Scratch() {
  static std::vector<Canvas*> v = [] {
    std::vector<Canvas*> r;
    r.reserve(8);
    return r;
  }();
  return v;
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {
  hook_ = world_.AddHook(World::Phase::BEGIN_FRAME, [this](World&) {
    // Has to come first, because Process reads the touches of the new frame.
    Input::BeginFrame();
    Process();
  });
}

EventSystem::~EventSystem() { world_.RemoveHook(hook_); }

Node* EventSystem::Raycast(World& world, Vec2 position) {
  // Moves the origin from the bottom-left corner to the centre, as the walker expects: on an 800
  // by 600 canvas (400, 300) becomes (0, 0).
  const Vec2 p = position - Canvas::Size() * 0.5f;
  Node* hit = nullptr;
  std::vector<Canvas*>& canvases = Scratch();
  Canvas::RootCanvases(world, canvases);
  for (Canvas* c : canvases) {
    CanvasWalker::Walk(*c, [&](const UiNode& u) {
      if (!u.blocksRaycasts) return true;
      for (int i = 0; i < u.graphicCount; ++i) {
        const Graphic* g = u.graphics[i];
        // The walk goes on after a hit, so a graphic drawn later replaces an earlier one.
        if (g->raycastTarget && g->isActiveAndEnabled() && g->Hit(p, u)) hit = u.node;
      }
      return true;
    });
  }
  return hit;
}

Button* EventSystem::ButtonAt(World& world, Vec2 position) {
  for (Node* n = Raycast(world, position); n; n = n->parent()) {
    if (auto* b = n->GetComponent<Button>()) return b;
    // The climb stops at the root canvas, after looking for a button on it.
    if (n->GetComponent<Canvas>() && Canvas::RootOf(n) == n->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

void EventSystem::Process() {
  const int count = Input::touchCount();
  // Holds whose finger is gone without an end (input was reset) are dropped.
  for (Held& h : held_) {
    if (h.fingerId < 0) continue;
    bool present = false;
    for (int i = 0; i < count; ++i) present = present || Input::GetTouch(i).fingerId == h.fingerId;
    if (!present) {
      if (Button* b = h.button.get()) b->Cancel();
      h = {};
    }
  }
  for (int i = 0; i < count; ++i) {
    const Touch t = Input::GetTouch(i);
    if (t.phase == TouchPhase::BEGAN) {
      Button* b = ButtonAt(world_, t.position);
      if (b == nullptr || !b->Press()) continue;
      for (Held& h : held_)
        if (h.fingerId < 0) {
          h = {t.fingerId, Ref<Button>(b)};
          break;
        }
    } else if (t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED) {
      for (Held& h : held_) {
        if (h.fingerId != t.fingerId) continue;
        // The reference is copied out and the slot freed before the button is called, so the hold
        // is already over when its code runs.
        Ref<Button> ref = h.button;
        h = {};
        Button* b = ref.get();
        if (b == nullptr) break;
        if (t.phase == TouchPhase::ENDED)
          b->Release(ButtonAt(world_, t.position) == b);
        else
          b->Cancel();
        break;
      }
    }
  }
}

}  // namespace engine
