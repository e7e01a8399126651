#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(node());
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  ++presses_;
  onDown.Invoke();
  return true;
}

void Button::Release(bool over) {
  if (presses_ <= 0) return;
  --presses_;
  // Listeners may destroy the button's node (deferred) or turn it off: decide the click first.
  const bool click = over && IsInteractable();
  std::shared_ptr<ClickStream::Hub> hub = hub_;
  onUp.Invoke();
  if (!click) return;
  onClick.Invoke();
  hub->Fire();
}

namespace {
std::function<void(Button&)> g_click_recorder;
}  // namespace

void Button::SetClickRecorder(std::function<void(Button&)> recorder) { g_click_recorder = std::move(recorder); }

bool Button::SimulateClick() {
  if (!Press()) return false;
  Release(true);
  if (g_click_recorder) g_click_recorder(*this);
  return true;
}

void Button::OnDisable() {
  // Pointers holding a button that goes away let go of it without clicking.
  while (presses_ > 0) Release(false);
}

void Button::Load(const nlohmann::json& f, TemplateContext&) { interactable = f.value("interactable", interactable); }

}  // namespace engine

DELVORA_COMPONENT(engine::Button, "Button")
