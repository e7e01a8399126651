#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {
class Button;
class GamePause;
class World;
}  // namespace engine

// The desktop player's keys (a gamepad arrives as the same keys, see engine::Gamepad):
// P pauses and resumes behind a pause card (focus loss pauses too and keeps the card up
// until the player is back), M switches the sound, F1 or "?" shows the key map, Enter or
// Space press the current screen's main button, Esc goes back (closes the top screen), and
// on the side screens the arrows move a visible focus between buttons that Enter presses.
// Every press is a real tap at the button's centre, so it is refused wherever a tap would be.
class DesktopControls {
 public:
  explicit DesktopControls(engine::World& world);
  ~DesktopControls();
  DesktopControls(const DesktopControls&) = delete;
  DesktopControls& operator=(const DesktopControls&) = delete;

  enum class Dir { LEFT, RIGHT, UP, DOWN };

  // The current screen's main button (start, collect, close; the focused one on a side
  // screen), or none; on the home screen Enter taps the open ground instead.
  engine::Button* MainButton() const;
  // The focused button of a side screen (null when none is shown).
  engine::Button* focused() const { return focus_ ? focus_.get() : nullptr; }
  bool helpShown() const { return bool(help_); }
  bool pauseShown() const { return bool(pause_); }

  static constexpr const char* kPauseName = "HostPause";
  static constexpr const char* kHelpName = "HostHelp";
  static constexpr const char* kFocusName = "HostFocus";

  // The key map shown on the help card: a word id per line.
  static const std::vector<int32_t>& KeyMap();
  // The next button from one centre among others in a direction (nearest, off-axis counted
  // double); none when nothing lies that way. Centres in canvas units, y up.
  static std::optional<size_t> Neighbour(engine::Vec2 from, const std::vector<engine::Vec2>& others, Dir d);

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
  void DrawFocus();
  // Taps at a canvas point through the pointer, released the next frame.
  void Tap(engine::Vec2 at);
  engine::Node* CurrentPanel() const;
  bool SideScreen() const;

  engine::World& world_;
  engine::GamePause& pause_state_;
  int hook_ = 0;
  engine::Ref<engine::Node> pause_, help_, focus_frame_, focus_panel_;
  engine::Ref<engine::Button> focus_;
  std::optional<engine::Vec2> release_at_;
};
