#pragma once

#include <SDL.h>

namespace support {

// A game controller with every axis and button, through SDL's virtual joystick; the device
// index, or -1 with SDL_GetError set. rumble: what the pad does when asked to rumble.
inline int AttachVirtualPad(int(SDLCALL* rumble)(void*, Uint16, Uint16) = nullptr) {
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.name = "test pad";
  d.Rumble = rumble;
  return SDL_JoystickAttachVirtualEx(&d);
}

}  // namespace support
