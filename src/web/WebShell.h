#pragma once

#include "engine/AppShell.h"

// The page's part of the App's loop: the browser's gamepads come and go as on the desktop (SDL
// reads them through the page's gamepad API) and close with the App.
class WebShell : public engine::AppShell {
 public:
  void Started(engine::App& app) override;
  void HandleEvent(engine::App& app, const SDL_Event& e) override;
  void Closing(engine::App& app) override;
};
