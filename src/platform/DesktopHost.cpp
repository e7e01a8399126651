#include "platform/DesktopHost.h"

#include <SDL.h>

#include <stdexcept>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "platform/DesktopTools.h"
#include "platform/Toast.h"
#include "services/SDKManager.h"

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
  if (SDL_OpenURL(url.c_str()) != 0) throw std::runtime_error(std::string("SDL_OpenURL: ") + SDL_GetError());
}
