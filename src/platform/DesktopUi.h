#pragma once

#include <functional>
#include <string>

#include "engine/Math.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

// Small builders for the desktop host's own screens (ad overlays, banner, toast), made in
// code: each is a root canvas of the current world, created last so it draws over the game.
class DesktopUi {
 public:
  // A new root canvas named so, or null when there is no world.
  static engine::Node* NewScreen(const std::string& name);
  // A child filling its parent, with an image of that colour (and sprite, when given).
  static engine::Node* Fill(engine::Node* parent, const std::string& name, engine::Color color,
                            const std::string& sprite = "");
  // A child of the given size placed at pos from its anchor (anchor = pivot).
  static engine::Node* Box(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                           engine::Vec2 size, engine::Color color, const std::string& sprite = "");
  static engine::Text* Label(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                             engine::Vec2 size, const std::string& text, float font_size);
  // A button with a label; fn runs on each click.
  static engine::Button* ButtonNode(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                                    engine::Vec2 size, const std::string& sprite, const std::string& label,
                                    std::function<void()> fn);

  // The banner strip at the bottom of the window, shown or removed.
  static void ShowBanner(bool on);

  static constexpr const char* kBannerName = "HostBanner";
};
