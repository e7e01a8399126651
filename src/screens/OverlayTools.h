#pragma once

#include <functional>
#include <string>

#include "engine/Tween.h"
#include "framework/UIAnimType.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

// What the small overlay panels (chest, cash, options, rating) share: their pop-in and pop-out,
// the cash format, videos and pages through the ads bridge, the next screen after a cash
// pop-up and the refusal of web addresses that are not http(s).
class OverlayTools {
 public:
  // Seconds of an overlay's content growing in or shrinking away.
  static constexpr float kPopSeconds = 0.2f;
  // Opacity of the dim behind an overlay's content.
  static constexpr float kDimAlpha = 0.6f;

  // prefix followed by the amount with exactly two decimals ("$1.20", "+$0.49").
  static std::string CashText(const char* prefix, float value);

  // Grows bg to scale 1 and fades the dim in; either may be null.
  static void Grow(engine::Node* bg, engine::Image* dim);
  // Shrinks bg to scale 0 and fades the dim out, then calls then (at once when bg is null).
  // The caller guards then against its panel going away.
  static void Shrink(engine::Node* bg, engine::Image* dim, std::function<void()> then);
  // The same to await in a routine: `co_await OverlayTools::Shrink(bg, dim);` goes on once bg
  // is shrunk, at once when bg is null (the tween is null then).
  static engine::TweenPtr Shrink(engine::Node* bg, engine::Image* dim);

  static void Open(const std::string& panel, Pebblekit::UIAnimType anim);
  // After a cash pop-up: the new item screen when finds are waiting, else the home screen, both
  // instantly. A new item screen that cannot be opened falls back to the home screen, so the
  // player is never left on a closed pop-up.
  static void OpenNextAfterCash();

  // A rewarded video through the bridge; without a bridge the request fails at once.
  static void Video(const std::string& scene, std::function<void()> success, std::function<void()> failed,
                    int dollar_scene = 0);
  // Maybe an interstitial page; false without a bridge.
  static bool Page(const std::string& page_scene);

  // An http:// or https:// address with a host part and no blanks or control characters.
  static bool IsWebAddress(const std::string& url);
  // Opens the address held by a build setting in the system browser. Anything that is not a
  // web address is refused with a log line and never reaches the browser; false then.
  static bool OpenAddress(const std::string& setting_key);
};
