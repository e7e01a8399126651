#pragma once

#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {
class Button;
class World;
}  // namespace engine

// What the keys can press on screen now, read from the screens as a player sees them.
struct FocusTarget {
  enum class Kind {
    BUTTON,
    // The home screen's open ground, where a tap starts a dig (framed where "TAP TO DIG" is).
    GROUND,
    // A tip that closes on a tap (it shows "close_text"); a tap on it closes it.
    TIP,
  };
  Kind kind = Kind::BUTTON;
  // What the frame surrounds and a press taps.
  engine::Ref<engine::Node> node;

  bool operator==(const FocusTarget& o) const { return kind == o.kind && node.get() == o.node.get(); }
};

class FocusTargets {
 public:
  // The names a screen's main button goes by, most wanted first: the first focus of a screen.
  static constexpr const char* kMainNames[] = {"btn_start", "btn_resume", "btn_ok", "btn_get", "btn_close"};

  // Every target of the top layer: the buttons of host, a card of the shell's own, when given;
  // else a tip of the current panel alone; else the current panel's buttons a tap reaches
  // (a pop-up covers the ones below it, a switch's mask every one), the open ground first on
  // the home screen. The dig's direction pad is never a target: the arrows hold it.
  static std::vector<FocusTarget> Collect(engine::World& world, engine::Node* host);
  // The first focus among targets: the open ground, else a main button, else the first.
  static size_t Default(const std::vector<FocusTarget>& targets);
  // The next target from one centre among others in a direction (nearest, off-axis counted
  // double); none when nothing lies that way. Centres in canvas units, y up.
  enum class Dir { LEFT, RIGHT, UP, DOWN };
  static std::optional<size_t> Neighbour(engine::Vec2 from, const std::vector<engine::Vec2>& others, Dir d);

  // The centre of a node's rectangle, canvas units, y up.
  static engine::Vec2 CentreOf(const engine::Node* n);
  // Where a press of the target taps; none when a tap there would reach nothing (a tip still
  // off screen, no open ground left).
  static std::optional<engine::Vec2> TapPoint(engine::World& world, const FocusTarget& t);
  // Interactable, enabled and shown.
  static bool Live(const engine::Button* b);
  // A tip that closes on a tap, shown on the current panel; null when none.
  static engine::Node* Tip();
  // The current panel of the navigator, when shown.
  static engine::Node* CurrentPanel();
  // A point of the home screen's open ground, where a tap starts a dig.
  static std::optional<engine::Vec2> OpenGround();
};
