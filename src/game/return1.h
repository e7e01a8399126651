#pragma once

#include "engine/Component.h"

// The first stage of the return effect: plays its short animation each time it is shown and
// then hands over to the driller's next stage.
class return1 : public engine::Component {
 public:
  // Length of the animation, seconds.
  float duration = 0.6f;

  void PlayerCallReturn();

  void OnEnable() override;
  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

 private:
  engine::Routine Play();
};
