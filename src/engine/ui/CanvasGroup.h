#pragma once

#include "engine/Component.h"

namespace engine {

// Fades and gates a UI subtree: alpha multiplies into every graphic below; interactable false
// turns off the buttons below; blocksRaycasts false lets the pointer pass through the
// subtree's graphics. Nested groups multiply and combine.
class CanvasGroup : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;

  // The product of the alphas of this node's groups and its ancestors'.
  static float AlphaAt(const Node* node);
  static bool InteractableAt(const Node* node);
  static bool BlocksRaycastsAt(const Node* node);

  void Load(const nlohmann::json& fields, TemplateContext& ctx) override;
};

}  // namespace engine
