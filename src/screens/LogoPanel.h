#pragma once

#include "framework/PanelBase.h"

namespace engine {
class Routine;
}  // namespace engine

// The title panel shown when the game scene starts: the logo and the start button, then the
// camera drops to the surface and the home screen fades in.
class LogoPanel : public Pebblekit::PanelBase {
 public:
  engine::Node* logo = nullptr;
  // Set in the layout ("cloud": a path below the panel); hidden when the title hands over.
  engine::Node* cloud = nullptr;

  void InitPanel() override;
  // Whether a tap on the start button would be taken now: the title is the current panel,
  // its clicks are open and nothing covers the button.
  static bool AcceptsTap(engine::World& world);
  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

  static constexpr float kShrinkSeconds = 0.3f;
  static constexpr float kZoomSeconds = 0.3f;
  static constexpr float kDropSeconds = 1.f;

 private:
  void OnStartClick();
  engine::Routine Descend();
  void OnLanded();
};
