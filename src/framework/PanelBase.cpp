/*
 * Sets a panel up once and ties its buttons, images and texts to child nodes found by path. Either
 * entry point, activation or the navigator's opening, leads to the same guarded initialisation,
 * which registers the panel and then runs its own set-up. Clicks pass a gate shared by the panel's
 * buttons; an accepted click closes it, and the handler's end or a later OpenClick opens it again.
 * Lookups throw inside, and the binders turn that into a null result.
 */
#include "framework/PanelBase.h"

#include <memory>
#include <stdexcept>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/ui/Text.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "framework/PanelSounds.h"
#include "framework/UICenter.h"

namespace Pebblekit {
namespace {

constexpr float kPressSeconds = 0.05f;
constexpr float kPressScale = 1.2f;

// The button dips and comes back; land runs as it is back, or in a kill that cuts either half short.
engine::Routine Press(engine::Node* button, engine::Vec3 rest, std::function<void()> land) {
  engine::TweenPtr down = engine::tw::Scale(button, rest * kPressScale, kPressSeconds)->WhenCalm(engine::Calm::STILL);
  // Weak, because the tween holds this callback and a strong pointer would keep the tween alive
  // through itself.
  std::weak_ptr<engine::Tween> cut(down);
  down->OnKill([cut, land] {
    if (auto t = cut.lock(); t && !t->IsComplete()) land();
  });
  co_await down;
  engine::tw::Scale(button, rest, kPressSeconds)->WhenCalm(engine::Calm::STILL)->OnKill(land);
}

// A null path means the parent itself; failures throw, so callers need a catch.
engine::Node* NodeAt(engine::Node* parent, const char* path) {
  if (parent == nullptr) throw std::invalid_argument("no parent node");
  if (path == nullptr) return parent;
  engine::Node* n = parent->Find(path);
  if (n == nullptr) throw std::invalid_argument("no node \"" + std::string(path) + "\" under " + parent->Path());
  return n;
}

}  // namespace

void PanelBase::Awake() { Initialise(); }

void PanelBase::UICenterInitPanel() { Initialise(); }

void PanelBase::Initialise() {
  cg = node()->GetComponent<engine::CanvasGroup>();
  if (isInit) return;
  RegisterPanel();
  // Set before InitPanel, so a nested call stops at the check above instead of running the set-up
  // twice.
  isInit = true;
  InitPanel();
}

void PanelBase::RegisterPanel() {
  if (UICenter::instance == nullptr) {
    engine::Log::Error("panel {} has no navigator to register with", node()->name());
    return;
  }
  UICenter::instance->RegisterPanel(node()->name(), this);
}

engine::Button* PanelBase::BindButton(engine::Node* parent, const char* path, Callback cb, bool isAnim,
                                      bool autoOpenClick) {
  try {
    engine::Node* n = NodeAt(parent, path);
    auto* button = n->GetComponent<engine::Button>();
    if (button == nullptr) throw std::invalid_argument("node " + n->Path() + " has no Button");
    engine::Ref<PanelBase> self(this);
    auto gate = [self] { return self && self->isClick; };
    if (isAnim) {
      // Taken at binding, not at the click: a button resting at 0.5 swells to 0.6 and returns to
      // 0.5, even if something else has scaled it since.
      const engine::Vec3 rest = n->localScale();
      engine::Ref<engine::Node> target(n);
      button->Clicks().Where(gate).Subscribe([self, target, rest, cb, autoOpenClick] {
        if (self && target) self->PlayPress(target.get(), rest, cb, autoOpenClick);
      });
    } else {
      button->Clicks().Where(gate).Subscribe([self, cb, autoOpenClick] {
        if (!self) return;
        // Closed before the handler runs, so a click arriving meanwhile is dropped.
        self->isClick = false;
        if (cb) cb();
        if (cb && !autoOpenClick) return;
        // Checked again because the handler may have destroyed the panel.
        if (self) self->isClick = true;
      });
    }
    return button;
  } catch (const std::exception& e) {
    engine::Log::Error("绑定按键失败!");
    engine::Log::Error(e.what());
    return nullptr;
  }
}

void PanelBase::PlayChain(engine::Routine chain) {
  // Without a world the chain is dropped unrun.
  if (engine::World* w = node()->world()) w->StartRoutine(nullptr, std::move(chain), this);
}

void PanelBase::PlayPress(engine::Node* button, engine::Vec3 rest, Callback cb, bool autoOpenClick) {
  PanelSounds::Get().Play("Ui1");
  isClick = false;
  engine::Ref<PanelBase> self(this);
  engine::Ref<engine::Node> target(button);
  // The tap lands once, whether the pulse plays out or a kill of the button's tweens cuts it
  // short: otherwise the gate it closed would stay shut for good.
  auto landed = std::make_shared<bool>(false);
  // Both tweens' kill callbacks hold copies of this, so the flag is shared between them. It is set
  // before the handler, which may itself kill the tween and land again.
  auto land = [self, target, rest, cb, autoOpenClick, landed] {
    if (*landed || !self) return;
    *landed = true;
    if (target) target->SetLocalScale(rest);
    if (cb) cb();
    if (cb && !autoOpenClick) return;
    if (self) self->isClick = true;
  };
  // The button's, not the panel's: a press plays out on a button that outlives its panel.
  engine::StartRoutine(nullptr, Press(button, rest, land));
}

engine::Image* PanelBase::BindImage(engine::Node* parent, const char* path) {
  try {
    // A node without an Image gives null too, and neither failure is logged.
    return NodeAt(parent, path)->GetComponent<engine::Image>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

engine::Text* PanelBase::BindText(engine::Node* parent, const char* path, std::optional<std::string> content) {
  try {
    engine::Node* n = NodeAt(parent, path);
    auto* text = n->GetComponent<engine::Text>();
    if (text == nullptr) throw std::invalid_argument("node " + n->Path() + " has no Text");
    // An empty string clears the text; only an absent content leaves it as it was.
    if (content) text->text = *content;
    return text;
  } catch (const std::exception& e) {
    engine::Log::Error("Bind text err!!!\n{}", e.what());
    return nullptr;
  }
}

}  // namespace Pebblekit
