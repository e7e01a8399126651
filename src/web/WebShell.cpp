#include "web/WebShell.h"

#include "shell/Gamepad.h"

void WebShell::Started(engine::App&) { engine::Gamepad::Init(); }

void WebShell::HandleEvent(engine::App&, const SDL_Event& e) { engine::Gamepad::HandleSdlEvent(e); }

void WebShell::Closing(engine::App&) { engine::Gamepad::CloseAll(); }
