#pragma once

#include <array>

#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {

class Button;
class World;

// Pointer to UI: raycasts through the canvases and drives the buttons. One per world
// (World::Service<EventSystem>()); its BEGIN_FRAME hook applies the frame's input and then
// presses and releases buttons for the touches that began and ended.
class EventSystem {
 public:
  explicit EventSystem(World& world);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The node of the topmost raycast-target graphic under the position (canvas units, origin
  // bottom-left, y up): the last one drawn among the active graphics with raycastTarget whose
  // canvas groups block raycasts. nullptr when the position is over no UI.
  static Node* Raycast(World& world, Vec2 position);
  // The button a press at the position reaches: the nearest one at or above the node hit.
  static Button* ButtonAt(World& world, Vec2 position);

  // Drives the buttons from this frame's touches (run by the hook after Input::BeginFrame).
  void Process();

 private:
  struct Held {
    int fingerId = -1;
    Ref<Button> button;
  };

  World& world_;
  int hook_ = 0;
  std::array<Held, 10> held_{};
};

}  // namespace engine
