#pragma once

#include <cstdint>
#include <functional>

#include "engine/Math.h"

union SDL_Event;

namespace engine {

class World;

enum class TouchPhase { BEGAN, MOVED, STATIONARY, ENDED, CANCELED };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // canvas units
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::BEGAN;
};

// Touches, mouse and keys, read the way the game's engine reads them.
//
// Positions are canvas units (1080 wide) with the origin at the bottom-left and y up, so
// "up" in a drag is +y and a UI node's world position under the canvas is a screen position.
// The mouse is one more finger while its left button is held; SDL touch events are real
// fingers. Events (real or injected) are queued and applied at the start of the next frame:
// a touch is BEGAN for one frame, then MOVED or STATIONARY, then ENDED (or CANCELED) for one
// frame. A press and release that land in the same frame are spread over two frames, so no
// tap is lost.
class Input {
 public:
  static constexpr int kMaxTouches = 10;

  static int touchCount();
  // A copy; out of range: fingerId -1, phase CANCELED.
  static Touch GetTouch(int i);

  // Button 0 is the primary pointer: the left mouse button or the first finger.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  // The mouse, or the first real finger while one touches.
  static Vec2 mousePosition();

  // The mouse wheel's turn this frame in notches, away from the player (scroll up) positive.
  static float mouseWheel();
  // How many mouse or touch events the window has delivered so far (injected ones not counted):
  // a change tells that the player reached for the pointer.
  static uint64_t pointerEvents();

  // SDL keycodes (SDLK_LEFT, SDLK_a, ...).
  static bool GetKey(int key);
  static bool GetKeyDown(int key);
  static bool GetKeyUp(int key);

  // True when a raycast-target UI element of the current world lies under the position.
  static bool IsPointerOverUI(Vec2 position);
  // The same for the primary pointer.
  static bool IsPointerOverUI();

  // Fed by the App's event loop.
  static void HandleSdlEvent(const SDL_Event& e);
  // The window size in the coordinates SDL reports mouse events in.
  static void SetScreenSize(int width, int height);
  // Height of the canvas for the current screen size (width is always 1080).
  static float canvasHeight();

  // Tests: injected input goes through the same queue as real events.
  static void InjectTouch(int fingerId, TouchPhase phase, Vec2 position);
  static void InjectPointer(bool down, Vec2 position);
  static void InjectKey(int key, bool down);
  static void InjectWheel(float notches);

  // One queued event as it can be kept and queued again (a recorded dig played back).
  struct RecordedEvent {
    int kind = 0;
    int origin = 0;
    int64_t id = 0;
    int code = 0;
    Vec2 pos;
    bool operator==(const RecordedEvent&) const = default;
  };
  // Called with every event as it is queued, real or injected; none by default.
  static void SetRecorder(std::function<void(const RecordedEvent&)> recorder);
  // Queues a recorded event exactly as it was queued (the recorder does not see it).
  static void Replay(const RecordedEvent& e);
  // While not live, the window's own mouse, touch and key events are dropped: a played-back
  // dig takes its input from the recording only.
  static void SetLive(bool live);

  // Applies the queued events; run by the world's BEGIN_FRAME hook (see Install).
  static void BeginFrame();
  // Makes the world advance input (and drive UI buttons) at the start of each frame. Idempotent.
  static void Install(World& world);
  // Forgets every touch, key, button and queued event (tests).
  static void Reset();
};

}  // namespace engine
