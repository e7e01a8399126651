/*
 * Waits for a touch or left press once its button is interactable; hiding the node then keeps a
 * held touch from finishing further steps.
 */
#include "screens/Teach_1.h"

#include "data/PlayerDataManager.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"

void Teach_1::Start() { button = node()->GetComponent<engine::Button>(); }

void Teach_1::Update() {
  if (button == nullptr || !button->interactable) return;
  if (engine::Input::touchCount() == 0 && !engine::Input::GetMouseButtonDown(0)) return;
  PlayerDataManager::FinishATeach();
  node()->SetActive(false);
}
