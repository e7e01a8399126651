#pragma once

#include <string>

#include "engine/Math.h"

namespace engine {
class Node;
}

// The in-game screen as the dig sees it. The screen that shows the dig implements it and is
// Current() while it exists; the game scene's dig host forwards to it.
class GameDisplay {
 public:
  // The screen's parts the driller moves itself.
  enum class Part { GAME_PROCESS, RARE_PROCESS, BTN_DIR, BTN_DOWN, BTN_LEFT, BTN_RIGHT, TEACH1, TEACH1_CLOSE };

  virtual ~GameDisplay() = default;

  virtual void SetDepthProcess(int row) = 0;
  virtual void ShowRareProcess() = 0;
  virtual void ShowRevive() = 0;
  virtual void ShowBoxPanel() = 0;
  virtual void SetGameProcessTexts(const std::string& oil, const std::string& weight) = 0;
  // The oil counter's warning look, on while the oil is low.
  virtual void ShowLowOil(bool on) = 0;
  // Null when the screen has no such part.
  virtual engine::Node* PartNode(Part part) = 0;
  virtual engine::Vec3 DirButtonOriginalPos() = 0;
  virtual void SetTeachClickable(bool on) = 0;

  static GameDisplay* Current() { return current_; }
  // The screen, when it is made and when it goes (null, and only if it is still the current one).
  static void SetCurrent(GameDisplay* display) { current_ = display; }
  static void Clear(GameDisplay* display) {
    if (current_ == display) current_ = nullptr;
  }

 private:
  static inline GameDisplay* current_ = nullptr;
};
