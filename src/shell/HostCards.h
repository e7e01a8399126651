#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Node;
class Text;
}  // namespace engine

// The shell's own cards in the game's panel style (the panel frame, its ribbon and inset):
// the pause card, with Resume, the sound switch and the key list, and the key card. Each fills
// the screen behind a dim that takes every tap, so nothing below is pressed while it shows.
class HostCards {
 public:
  static constexpr const char* kPauseName = "HostPause";
  static constexpr const char* kHelpName = "HostHelp";

  // The key list: a word id per line.
  static const std::vector<int32_t>& KeyMap();

  // resume: "btn_resume"; sound: "btn_sound", whose label follows the sound setting.
  static engine::Node* Pause(std::function<void()> resume, std::function<void()> sound);
  // ok: "btn_ok" closes it.
  static engine::Node* Keys(std::function<void()> ok);
  // Writes the sound switch's label for the setting of the moment.
  static void ShowSound(engine::Node* pause_card);
};
