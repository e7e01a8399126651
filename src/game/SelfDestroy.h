#pragma once

#include "engine/Component.h"

// Sends a short effect back to the pool a while after each activation.
class SelfDestroy : public engine::Component {
 public:
  static constexpr float kLifetime = 1.5f;
  void OnEnable() override;
};
