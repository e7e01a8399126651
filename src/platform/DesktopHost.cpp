/*
 * Routes the game's share, link and plug-in requests to SDL on the desktop, or to small JavaScript
 * helpers when built with Emscripten. A request first stores its text, so the accessors report it
 * even with no window, and only then reaches the system. On the SDL path a failed call throws with
 * SDL's message, while the browser helpers drop rejected promises.
 */
#include "platform/DesktopHost.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <stdexcept>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "platform/DesktopTools.h"
#include "platform/Toast.h"
#include "services/SDKManager.h"

#ifdef __EMSCRIPTEN__
namespace {
// clang-format off
// The browser's share sheet where there is one (true), else the text onto the clipboard.
EM_JS(int, BrowserShare, (const char* text_c, const char* title_c), {
  const text = UTF8ToString(text_c);
  const title = UTF8ToString(title_c);
  if (navigator.share) {
    // The promise also rejects when the player dismisses the sheet; the empty catch keeps that
    // from surfacing as an unhandled rejection.
    navigator.share({ title: title, text: text }).catch(() => {});
    // Returned while the sheet is still open, so it means "offered", not "shared".
    return 1;
  }
  if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).catch(() => {});
  return 0;
});
// Sponsored and outside pages open in a tab of their own, with no hold on this one.
EM_JS(void, BrowserOpen, (const char* url_c), {
  window.open(UTF8ToString(url_c), '_blank', 'noopener,noreferrer');
});
// clang-format on
}  // namespace
#endif

// options_ is declared first and so built first; the other members read from it, not from the
// moved-out parameter.
DesktopHost::DesktopHost(Options options)
    : options_(std::move(options)),
      ads_(std::make_shared<AdsNetwork>(options_.ads, SDKManager::kNodeName)),
      analytics_(options_.data_dir),
      attribution_(options_.install_source) {}

SDL_Window* DesktopHost::window() const { return options_.app ? options_.app->window() : nullptr; }

std::shared_ptr<Pebblekit::HostObject> DesktopHost::NewPluginObject(const std::string& class_name) {
  if (class_name == "Tools") return std::make_shared<DesktopTools>(options_.app, options_.rumble);
  throw std::invalid_argument("no plug-in class " + class_name);
}

void DesktopHost::StartChooser(const std::string& text, const std::string& title) {
  last_shared_ = text;
#ifdef __EMSCRIPTEN__
  engine::Log::Info("{}: {}", title, text);
  if (window() != nullptr && !BrowserShare(text.c_str(), title.c_str())) Toast::Show(GameLanguage::GetWords(SHARE_COPIED));
  return;
#endif
  // With no window the clipboard is skipped, but the log line and the toast call still follow.
  if (window() != nullptr && SDL_SetClipboardText(text.c_str()) != 0)
    throw std::runtime_error(std::string("clipboard: ") + SDL_GetError());
  engine::Log::Info("{}: {}", title, text);
  Toast::Show(GameLanguage::GetWords(SHARE_COPIED));
}

void DesktopHost::OpenURL(const std::string& url) {
  last_url_ = url;
  if (window() == nullptr) {
    engine::Log::Info("headless: not opening {}", url);
    return;
  }
#ifdef __EMSCRIPTEN__
  BrowserOpen(url.c_str());
  return;
#endif
  if (SDL_OpenURL(url.c_str()) != 0) throw std::runtime_error(std::string("SDL_OpenURL: ") + SDL_GetError());
}
