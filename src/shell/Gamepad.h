#pragma once

#include <SDL_stdinc.h>

union SDL_Event;

namespace engine {

// Game controllers through SDL's game controller API, opened and closed as they come and go.
// Their controls arrive as the keys a keyboard player would press, so every rule about keys
// (which screen takes them, when a dig accepts them) holds for the pad too:
// d-pad and left stick = the arrow keys (held while held), A = Return, B = Escape, Start = P.
class Gamepad {
 public:
  // Past this the stick holds a direction; it lets go again under the lower value.
  static constexpr int kStickOn = 16000, kStickOff = 10000;

  // Starts SDL's controller subsystem; controllers already attached are reported by SDL as
  // added events, so they open through HandleSdlEvent like hot-plugged ones.
  static bool Init();
  // Device added / removed, buttons and the left stick; other events are ignored.
  static void HandleSdlEvent(const SDL_Event& e);
  // Controllers open now.
  static int count();
  // Every open controller rumbles for ms milliseconds (the phone's vibration on the desktop);
  // the number that took it (a controller without a motor refuses).
  static int Rumble(int ms);
  static constexpr Uint16 kRumbleLow = 0x5000, kRumbleHigh = 0xb000;
  // Closes every controller and releases what they held (App shutdown, tests).
  static void CloseAll();
};

}  // namespace engine
