#pragma once

#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/Harness.h"

namespace uitest {

struct Layout {
  engine::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, pos{}, size{100, 100};
};

// A headless world with one canvas for an output of the given size, input reset around it.
class UiWorld {
 public:
  explicit UiWorld(int out_w = 540, int out_h = 960, support::Harness::Backend backend =
                                                         support::Harness::Backend::NULL_RENDERER)
      : h_(Options(out_w, out_h, backend)) {
    engine::Input::Reset();
    engine::Input::SetScreenSize(out_w, out_h);
    engine::Canvas::SetOutputSize(out_w, out_h);
    canvas_ = h_.world().CreateRoot("Canvas");
    canvas_->AddComponent<engine::Canvas>();
  }
  ~UiWorld() { engine::Input::Reset(); }

  support::Harness& harness() { return h_; }
  engine::World& world() { return h_.world(); }
  engine::Node* canvas() { return canvas_; }
  void Step(int n = 1) { h_.Step(n); }

  // A child with a RectTransform laid out as given (and an Image when image is set).
  engine::Node* Add(engine::Node* parent, const char* name, const Layout& l, bool image = true) {
    engine::Node* n = parent->CreateChild(name);
    auto* rt = n->AddComponent<engine::RectTransform>();
    rt->anchorMin = l.anchorMin;
    rt->anchorMax = l.anchorMax;
    rt->pivot = l.pivot;
    rt->sizeDelta = l.size;
    rt->SetAnchoredPosition(l.pos);
    if (image) n->AddComponent<engine::Image>();
    return n;
  }
  engine::Button* AddButton(engine::Node* parent, const char* name, const Layout& l) {
    return Add(parent, name, l)->AddComponent<engine::Button>();
  }

  // A finger down in one frame and up in the next.
  void Tap(engine::Vec2 at, int finger = 0) {
    engine::Input::InjectTouch(finger, engine::TouchPhase::BEGAN, at);
    Step();
    engine::Input::InjectTouch(finger, engine::TouchPhase::ENDED, at);
    Step();
  }

 private:
  static support::Harness::Options Options(int w, int h, support::Harness::Backend b) {
    support::Harness::Options o;
    o.width = w;
    o.height = h;
    o.backend = b;
    return o;
  }
  support::Harness h_;
  engine::Node* canvas_ = nullptr;
};

}  // namespace uitest
