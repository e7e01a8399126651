/*
 * Plays game controllers as a keyboard: buttons and the left stick become key presses and releases
 * through Input::InjectKey. Init starts the SDL subsystem the controller events come from, and
 * HandleSdlEvent opens, closes and reads the pads as those events arrive. One shared list holds
 * the open pads and what each has pressed, so an unchanged state injects nothing and a pad that
 * goes away can release its keys.
 */
#include "shell/Gamepad.h"

#include <SDL.h>

#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"

namespace engine {
namespace {

struct Pad {
  SDL_GameController* controller = nullptr;
  // The id SDL keeps for a device while it is connected; button, axis and removal events carry it.
  SDL_JoystickID id = -1;
  // The stick's directions now held: left, right, up, down.
  bool stick[4] = {};
  // Set just for buttons that KeyOf maps, so Close can inject the key of a held button without
  // testing for 0.
  bool button[SDL_CONTROLLER_BUTTON_MAX] = {};
};

std::vector<Pad>& Pads() {
  static std::vector<Pad> pads;
  return pads;
}

// The pointer leads into the vector, so it is good until a pad is opened or closed.
Pad* Find(SDL_JoystickID id) {
  for (Pad& p : Pads())
    if (p.id == id) return &p;
  return nullptr;
}

int KeyOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDLK_DOWN;
    case SDL_CONTROLLER_BUTTON_A: return SDLK_RETURN;
    case SDL_CONTROLLER_BUTTON_B: return SDLK_ESCAPE;
    case SDL_CONTROLLER_BUTTON_START: return SDLK_p;
    default: return 0;
  }
}

// In the order of Pad::stick; SetStick uses one index for both.
constexpr int kStickKeys[4] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};

void SetStick(Pad& p, int dir, bool on) {
  if (p.stick[dir] == on) return;
  p.stick[dir] = on;
  Input::InjectKey(kStickKeys[dir], on);
}

// With hysteresis, so a stick resting near the threshold does not chatter.
void MoveStick(Pad& p, Uint8 axis, Sint16 value) {
  // A free direction needs more than kStickOn to start, and a held one lasts while it is above
  // kStickOff. Each axis feeds two opposite directions: -20000 on x counts as 20000 for left and
  // -20000 for right.
  auto held = [](bool now, int v) { return now ? v > Gamepad::kStickOff : v > Gamepad::kStickOn; };
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    SetStick(p, 0, held(p.stick[0], -int(value)));
    SetStick(p, 1, held(p.stick[1], int(value)));
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {  // SDL's y axis points down
    SetStick(p, 2, held(p.stick[2], -int(value)));
    SetStick(p, 3, held(p.stick[3], int(value)));
  }
}

void Open(int device_index) {
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (c == nullptr) {
    Log::Error("cannot open game controller {}: {}", device_index, SDL_GetError());
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (Find(id)) {
    SDL_GameControllerClose(c);  // already open: SDL counts opens
    return;
  }
  Pads().push_back({c, id, {}, {}});
  const char* name = SDL_GameControllerName(c);
  Log::Info("game controller connected: {}", name ? name : "?");
}

void Close(SDL_JoystickID id) {
  auto& pads = Pads();
  for (auto it = pads.begin(); it != pads.end(); ++it) {
    if (it->id != id) continue;
    // Keys are released while the entry still exists, since SetStick reads and changes its state.
    for (int d = 0; d < 4; ++d) SetStick(*it, d, false);
    // Buttons held as it went are let go, or the driller would keep going.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      if (it->button[b]) Input::InjectKey(KeyOf(Uint8(b)), false);
    SDL_GameControllerClose(it->controller);
    // This invalidates the iterator, so the loop must not go on.
    pads.erase(it);
    Log::Info("game controller disconnected");
    return;
  }
}

}  // namespace

bool Gamepad::Init() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error("no game controller support: {}", SDL_GetError());
    return false;
  }
  return true;
}

void Gamepad::HandleSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index, good for opening; in the other events handled below it is
      // the instance id.
      Open(e.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(e.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* p = Find(e.cbutton.which);
      const int k = KeyOf(e.cbutton.button);
      if (p == nullptr || k == 0) return;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (p->button[e.cbutton.button] == down) return;
      p->button[e.cbutton.button] = down;
      Input::InjectKey(k, down);
      return;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* p = Find(e.caxis.which)) MoveStick(*p, e.caxis.axis, e.caxis.value);
      return;
    default:
      return;
  }
}

int Gamepad::count() { return int(Pads().size()); }

int Gamepad::Rumble(int ms) {
  // A negative length would wrap in the cast to Uint32: -1 would ask for 4294967295 ms.
  if (ms <= 0) return 0;
  int took = 0;
  for (Pad& p : Pads())
    if (SDL_GameControllerRumble(p.controller, kRumbleLow, kRumbleHigh, Uint32(ms)) == 0) ++took;
  return took;
}

// Goes through Close so that held keys are released too. Each pass removes one pad, which ends the
// loop.
void Gamepad::CloseAll() {
  while (!Pads().empty()) Close(Pads().back().id);
}

}  // namespace engine
