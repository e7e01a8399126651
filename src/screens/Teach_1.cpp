#include "screens/Teach_1.h"

#include <SDL.h>

#include "data/PlayerDataManager.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"

namespace {

// The keys that stand for a touch here: confirm and back (a pad's A and B arrive as these).
bool CloseKeyDown() {
  for (int key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE, SDLK_ESCAPE})
    if (engine::Input::GetKeyDown(key)) return true;
  return false;
}

}  // namespace

void Teach_1::Start() { button = node()->GetComponent<engine::Button>(); }

void Teach_1::Update() {
  if (button == nullptr || !button->interactable) return;
  const bool touched = engine::Input::touchCount() > 0 || engine::Input::GetMouseButtonDown(0);
  if (!touched && !CloseKeyDown()) return;
  PlayerDataManager::FinishATeach();
  node()->SetActive(false);
}
