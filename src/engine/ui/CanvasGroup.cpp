/*
 * Works out what the canvas groups on a node and its ancestors add up to, by climbing the parent
 * chain, and loads a group's fields from JSON.
 */
#include "engine/ui/CanvasGroup.h"

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"

namespace engine {

// Two groups at 0.5 give 0.25; with no enabled group the result is 1.
float CanvasGroup::AlphaAt(const Node* node) {
  float a = 1.f;
  for (const Node* n = node; n; n = n->parent())
    for (const auto& c : n->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) a *= g->alpha;
  return a;
}

// One enabled group that is not interactable decides, whatever the others say.
bool CanvasGroup::InteractableAt(const Node* node) {
  for (const Node* n = node; n; n = n->parent())
    for (const auto& c : n->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable) return false;
  return true;
}

bool CanvasGroup::BlocksRaycastsAt(const Node* node) {
  for (const Node* n = node; n; n = n->parent())
    for (const auto& c : n->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->blocksRaycasts) return false;
  return true;
}

// An absent key keeps the field's present value.
void CanvasGroup::Load(const nlohmann::json& f, TemplateContext&) {
  alpha = f.value("alpha", alpha);
  interactable = f.value("interactable", interactable);
  blocksRaycasts = f.value("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine

DELVORA_COMPONENT(engine::CanvasGroup, "CanvasGroup")
