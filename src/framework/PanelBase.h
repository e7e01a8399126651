#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace Pebblekit {

// A button handler.
using Callback = std::function<void()>;
// The boxed arguments of a numbered panel message; empty when there is no data.
using PanelArgs = std::vector<std::any>;

// The base of every panel: initialised once, registered with the navigator under its node's
// name, messaged by number, and binding its buttons behind one click gate per panel.
class PanelBase : public engine::Component {
 public:
  // The click gate: a button bound with BindButton acts only while it is open.
  bool isClick = true;
  // The panel node's own group opacity, used by the cross-fade; fetched at every initialisation call.
  engine::CanvasGroup* cg = nullptr;
  bool isInit = false;

  // The panel's one-time set-up (binding buttons, finding child nodes). Called once, on the
  // panel's first activation or when the navigator first opens it, whichever comes first.
  virtual void InitPanel() {}
  // A numbered message sent through the navigator; each panel defines its own method codes.
  virtual void CallPanelMethod(int method, const PanelArgs& data) {}

  // Runs the initialisation on the first activation; panels put their set-up in InitPanel.
  void Awake() final;
  // The navigator's side of the initialisation, for a panel it opens before it was ever shown.
  void UICenterInitPanel();

  // Binds a click handler to the button at path under parent (parent itself when path is null).
  // With isAnim a click plays "Ui1" and pulses the button before cb runs. A handler leaves the gate
  // closed unless autoOpenClick; without a handler the gate opens again. Null when unbindable.
  engine::Button* BindButton(engine::Node* parent, const char* path, Callback cb, bool isAnim = true,
                             bool autoOpenClick = false);
  // The image at path under parent (or parent's), null on any failure.
  engine::Image* BindImage(engine::Node* parent, const char* path);
  // The text at path under parent (or parent's), with content written into it when given.
  engine::Text* BindText(engine::Node* parent, const char* path, std::optional<std::string> content = std::nullopt);

  void CloseClick() { isClick = false; }
  void OpenClick() { isClick = true; }
  engine::CanvasGroup* GetCanvasGroup() const { return cg; }

 protected:
  void RegisterPanel();
  // Runs a chain of the panel's timed steps (a routine on its tweens): it ends with the panel,
  // as a guard on the panel would, but plays on while the panel is hidden, as its tweens do.
  void PlayChain(engine::Routine chain);

 private:
  void Initialise();
  void PlayPress(engine::Node* button, engine::Vec3 rest, Callback cb, bool autoOpenClick);
};

}  // namespace Pebblekit
