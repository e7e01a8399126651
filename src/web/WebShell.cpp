#include "web/WebShell.h"

#include <SDL.h>

#include "shell/Gamepad.h"

void WebShell::Started(engine::App&) {
  // The renderer tests no depth: a canvas without a depth buffer spares the browser clearing
  // and keeping one the size of the screen. Set before the window, after SDL starts (which
  // resets it).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  engine::Gamepad::Init();
}

void WebShell::HandleEvent(engine::App&, const SDL_Event& e) { engine::Gamepad::HandleSdlEvent(e); }

void WebShell::Closing(engine::App&) { engine::Gamepad::CloseAll(); }
