#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "shell/FocusFrame.h"
#include "shell/FocusTargets.h"
#include "shell/HostCards.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {
class Button;
class GamePause;
class World;
}  // namespace engine

// The player's keys (a game controller, where the shell opens one, arrives as the same keys).
// On every screen a focus frame sits on one of the buttons a tap would reach (the home
// screen's open ground first, so Enter digs at once); the arrows move it to the nearest button
// that way, Enter or Space press it as a tap at its centre (refused wherever a tap would be:
// a switch's mask, a shut panel gate), Esc presses the top pop-up's close button. A tip that
// closes on a tap takes Enter and Esc alone. In a dig the arrows steer, Esc pauses, and the
// frame shows only on a pop-up. P pauses behind the pause card (focus loss pauses too and
// keeps the card up until the player is back), M switches the sound, F1 or "?" shows the key
// card. The mouse hides the frame until the next key.
class KeyControls {
 public:
  explicit KeyControls(engine::World& world);
  ~KeyControls();
  KeyControls(const KeyControls&) = delete;
  KeyControls& operator=(const KeyControls&) = delete;

  using Dir = FocusTargets::Dir;

  // The node the frame is on (a button, a tip, the open ground's hint); null when none.
  engine::Node* focused() const { return focus_.node.get(); }
  // The button a press presses now, or null (the open ground, a tip without one, nothing).
  engine::Button* MainButton() const;
  // What the keys reach now, as last collected.
  const std::vector<FocusTarget>& targets() const { return targets_; }
  bool frameShown() const { return frame_.shown(); }
  bool helpShown() const { return bool(help_); }
  bool pauseShown() const { return bool(pause_); }

  static constexpr const char* kPauseName = HostCards::kPauseName;
  static constexpr const char* kHelpName = HostCards::kHelpName;
  static constexpr const char* kFocusName = FocusFrame::kName;

  // The key list of the pause and key cards: a word id per line.
  static const std::vector<int32_t>& KeyMap();
  static std::optional<size_t> Neighbour(engine::Vec2 from, const std::vector<engine::Vec2>& others, Dir d) {
    return FocusTargets::Neighbour(from, others, d);
  }

 private:
  void Tick();
  void WhilePaused();
  void OnKeys();
  void Pause(bool on);
  void SwitchSound();
  void ShowHelp(bool on);
  void Press();
  void Back();
  void MoveFocus(Dir d);
  void Refocus();
  // The shell's own card on top, when one is up (pause, keys, an ad, a save notice).
  engine::Node* HostCard() const;
  // Taps at a canvas point through the pointer, released the next frame.
  void Tap(engine::Vec2 at);
  void TapTarget(const FocusTarget& t);

  engine::World& world_;
  engine::GamePause& pause_state_;
  int hook_ = 0;
  engine::Ref<engine::Node> pause_, help_;
  FocusFrame frame_;
  FocusTarget focus_;
  std::vector<FocusTarget> targets_;
  // Off from the mouse's first move until the next key.
  bool keys_in_use_ = true;
  uint64_t pointer_events_ = 0;
  std::optional<engine::Vec2> release_at_;
};
