#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "framework/Map.h"
#include "framework/PanelBase.h"
#include "framework/UIAnimType.h"

namespace engine {
class Tween;
using TweenPtr = std::shared_ptr<Tween>;
}  // namespace engine

namespace Pebblekit {

// The panel navigator on the UI root "UIManager": the registry of panels by name, the six
// switches, the panel shown before the last switch, and numbered messages by panel name.
class UICenter : public engine::Component {
 public:
  static inline UICenter* instance = nullptr;

  Map<std::string, engine::Ref<PanelBase>> panel_dict;
  std::optional<std::string> last_panel;
  std::optional<std::string> current_panel;
  // Slide distance: the canvas width plus 4.
  float screen_width = 0;
  engine::Node* mask = nullptr;

  // Publishes the navigator and finds "mask"; runs before any panel below it initialises.
  void Awake() override;
  void OnDestroy() override;

  void RegisterPanel(const std::string& name, PanelBase* panel);
  void LogoutPanel(const std::string& name);
  // Dropped without a word when no panel of that name has registered.
  void CallPanelMethod(const std::string& name, int method, const PanelArgs& data = {});
  void OpenPanel(const std::string& panel_name, UIAnimType anim = UIAnimType::LEFTTORIGHT);
  // Back to the panel shown before the last switch; false when there is none to go back to.
  bool ReturnPrevPanel(UIAnimType anim = UIAnimType::LEFTTORIGHT);
  std::optional<std::string> GetCurrentPanel() const { return current_panel; }
  // True when the panel on screen has this name.
  bool IsCurrent(const std::string& name) const { return current_panel && *current_panel == name; }
  // The panel of type T registered under its name (T::kPanelName) with the navigator; null
  // without a navigator, before the panel first initialised and once it is gone.
  template <typename T>
  static T* GetPanel() {
    return instance ? dynamic_cast<T*>(instance->Registered(T::kPanelName)) : nullptr;
  }

  // Seconds every animated switch lasts.
  static constexpr float kSwitchSeconds = 0.3f;

 private:
  PanelBase* Registered(const std::string& name) const;
  // A child of that name, else a copy of "UIPanel/<name>"; its panel component or null.
  PanelBase* FindPanel(const std::string& name);
  void RunSwitch(PanelBase* from, PanelBase* to, UIAnimType anim);
  void Bookkeeping(PanelBase* to);
  void ShowMask(bool on);
  void Finish(PanelBase* to);

  void NoneAnim(PanelBase* from, PanelBase* to);
  void Superimposed(PanelBase* from, PanelBase* to);
  void Slide(PanelBase* from, PanelBase* to, float direction);
  void MinToMax(PanelBase* from, PanelBase* to);
  void AlphaShow(PanelBase* from, PanelBase* to);
  void PlaySwitch(engine::Routine r);
  engine::Routine SwitchOver(engine::TweenPtr tween, PanelBase* from, PanelBase* to, void (*put_away)(PanelBase*));
};

}  // namespace Pebblekit
