#pragma once

#include <functional>

#include <memory>

#include "engine/Component.h"
#include "engine/ui/ButtonEvent.h"
#include "engine/ui/ClickStream.h"

namespace engine {

// A pressable control. The pointer reaches it through a raycast-target graphic on its node or
// below it (the event system finds the nearest button above the graphic that was hit).
// onDown fires when a pointer presses it, onUp when that pointer lets go (wherever it is), and
// onClick (then the click stream) when it lets go over the same button. Presses and clicks
// need the button interactable: its own flag, enabled, active, and no CanvasGroup above it
// with interactable off; a release is always delivered for a press that was.
class Button : public Component {
 public:
  bool interactable = true;
  ButtonEvent onClick;
  ButtonEvent onDown;
  ButtonEvent onUp;

  ClickStream Clicks() const { return ClickStream(hub_); }
  bool IsInteractable() const;
  // Number of pointers holding it down.
  int pressCount() const { return presses_; }

  // A whole tap (down, up, click) as the pointer would make it; false when not interactable.
  bool SimulateClick();
  // Called with every button a whole simulated tap clicked (a dig recorder); none by default.
  static void SetClickRecorder(std::function<void(Button&)> recorder);

  // The event system's entry points. Press returns false when the button ignored it.
  bool Press();
  // over: the pointer is released over this same button.
  void Release(bool over);
  // The pointer went away (cancelled touch, the button deactivated): up without a click.
  void Cancel() { Release(false); }

  void OnDisable() override;
  void Load(const nlohmann::json& fields, TemplateContext& ctx) override;

 private:
  std::shared_ptr<ClickStream::Hub> hub_ = std::make_shared<ClickStream::Hub>();
  int presses_ = 0;
};

}  // namespace engine
