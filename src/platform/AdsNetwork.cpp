/*
 * Turns ad calls, which arrive as a method name with untyped arguments, into the outcome the mode
 * prescribes. Call notes the name and picks the handler, the handlers branch on the mode, and Post
 * queues answers in the current world. In interactive mode the closing answer comes later, from a
 * callback the overlay runs.
 */
#include "platform/AdsNetwork.h"

#include <stdexcept>

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/AdsOverlay.h"
#include "platform/DesktopUi.h"

namespace {

// The pointer form of any_cast gives null on another type instead of throwing. Only an exact
// std::string passes; a const char* is refused.
std::string StringArg(const std::string& method, const Pebblekit::HostArgs& args) {
  if (args.empty()) throw std::invalid_argument(method + ": missing argument");
  if (const auto* s = std::any_cast<std::string>(&args[0])) return *s;
  throw std::invalid_argument(method + ": the argument is not a string");
}

}  // namespace

// Must stay the inverse of ModeName, because a recorded dig stores that text and main passes it
// back through here on playback.
std::optional<AdsNetwork::Mode> AdsNetwork::ParseMode(const std::string& text) {
  if (text == "interactive") return Mode::INTERACTIVE;
  if (text == "fill") return Mode::FILL;
  if (text == "no-fill") return Mode::NO_FILL;
  if (text == "silent") return Mode::SILENT;
  return std::nullopt;
}

const char* AdsNetwork::ModeName(Mode mode) {
  switch (mode) {
    case Mode::INTERACTIVE: return "interactive";
    case Mode::FILL: return "fill";
    case Mode::NO_FILL: return "no-fill";
    case Mode::SILENT: return "silent";
  }
  return "?";
}

void AdsNetwork::Call(const std::string& method, const Pebblekit::HostArgs& args) {
  // Noted before the dispatch, so calls() also holds names that go on to throw.
  calls_.push_back(method);
  if (method == "CreateRewardVideo") {
    RewardVideo(StringArg(method, args));
  } else if (method == "CreatePage") {
    Page(StringArg(method, args));
  } else if (method == "LoadPage") {
    ++preloads_;
  } else if (method == "CreateBanner") {
    // Called only for its check; the value is not used.
    StringArg(method, args);
    Banner(true);
  } else if (method == "DestroyAndDetachBanner") {
    StringArg(method, args);
    Banner(false);
  } else {
    throw std::invalid_argument("the activity has no method " + method);
  }
}

void AdsNetwork::Post(const std::string& method) {
  engine::World* w = engine::World::Current();
  if (w == nullptr) {
    engine::Log::Error("ads: no world to deliver {}", method);
    return;
  }
  w->messages().Post(node_, method);
}

void AdsNetwork::RewardVideo(const std::string& scene) {
  switch (mode_) {
    case Mode::FILL:
      // The reward is announced before the close, in the same order as an interactive video.
      Post("RewardVideoFinish");
      Post("RewardVideoClose");
      break;
    case Mode::NO_FILL:
      Post("RewardVideoFailed");
      break;
    case Mode::SILENT:
      break;
    case Mode::INTERACTIVE: {
      // The overlay can outlive the network, so the callback holds a weak pointer and does nothing
      // once the network is gone. A video closed early posts only the close.
      AdsOverlay::ShowVideo(scene, kVideoSeconds, [self = weak_from_this()](bool watched) {
        auto me = self.lock();
        if (!me) return;
        if (watched) me->Post("RewardVideoFinish");
        me->Post("RewardVideoClose");
      });
      break;
    }
  }
}

void AdsNetwork::Page(const std::string& page_scene) {
  switch (mode_) {
    case Mode::FILL:
      Post("PageOpen");
      Post("PageClose");
      break;
    case Mode::NO_FILL:
    case Mode::SILENT:
      break;
    case Mode::INTERACTIVE:
      Post("PageOpen");
      AdsOverlay::ShowPage(page_scene, [self = weak_from_this()] {
        if (auto me = self.lock()) me->Post("PageClose");
      });
      break;
  }
}

void AdsNetwork::Banner(bool on) {
  // With no ads to show, bannerShown() stays false whatever the game asks for.
  if (mode_ == Mode::NO_FILL || mode_ == Mode::SILENT) return;
  banner_ = on;
  DesktopUi::ShowBanner(on);
}
