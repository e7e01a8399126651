/*
 * Feeds touches, pointer moves, keys and hand-made SDL events to Input and checks what it reports
 * frame by frame. Events are followed by h.Step(), which runs a frame of the harness world that
 * Input is installed in. Down, up and phases such as BEGAN last one frame, so a check depends on
 * how many steps ran since the event. The later tests go through HandleSdlEvent to cover the
 * mapping to canvas coordinates and the release on lost focus.
 */
#include "engine/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/Harness.h"

namespace {

using engine::Input;
using engine::TouchPhase;
using engine::Vec2;

// Input is shared by all tests through static calls, so it is reset before each test and again in
// the destructor, whose body runs while h and its world still exist.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    Input::Reset();
    Input::SetScreenSize(540, 960);
    Input::Install(h.world());
  }
  ~InputTest() override { Input::Reset(); }

  support::Harness h;
};

TEST_F(InputTest, TouchGoesThroughItsPhasesOneFrameAtATime) {
  struct Frame {
    TouchPhase inject;  // STATIONARY: nothing injected
    Vec2 pos;
    int count;
    TouchPhase phase;
    Vec2 delta;
  };
  const Frame frames[] = {
      {TouchPhase::BEGAN, {100, 200}, 1, TouchPhase::BEGAN, {0, 0}},
      {TouchPhase::STATIONARY, {}, 1, TouchPhase::STATIONARY, {0, 0}},
      {TouchPhase::MOVED, {130, 180}, 1, TouchPhase::MOVED, {30, -20}},
      {TouchPhase::STATIONARY, {}, 1, TouchPhase::STATIONARY, {0, 0}},
      {TouchPhase::ENDED, {140, 180}, 1, TouchPhase::ENDED, {10, 0}},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    const Frame& f = frames[i];
    // STATIONARY marks a frame without input, where the finger is still counted but its delta
    // falls back to zero. Deltas are taken from the position before: 130 - 100 = 30 and 180 - 200
    // = -20.
    if (f.inject != TouchPhase::STATIONARY) Input::InjectTouch(3, f.inject, f.pos);
    h.Step();
    ASSERT_EQ(Input::touchCount(), f.count) << "frame " << i;
    const engine::Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3) << "frame " << i;
    EXPECT_EQ(t.phase, f.phase) << "frame " << i;
    EXPECT_EQ(t.deltaPosition, f.delta) << "frame " << i;
  }
  h.Step();
  // The ended touch was reported for one frame and is gone in the next. An index past the end
  // gives a touch with fingerId -1 and phase CANCELED.
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::CANCELED);
}

TEST_F(InputTest, PressAndReleaseInOneFrameSpreadOverTwo) {
  Input::InjectTouch(0, TouchPhase::BEGAN, {10, 10});
  // Queued before any frame runs. The release has to wait for the second frame, or code that polls
  // once a frame would miss the press.
  Input::InjectTouch(0, TouchPhase::ENDED, {12, 10});
  h.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::BEGAN);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  h.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ENDED);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{12, 10}));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  h.Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseActsAsOneFinger) {
  Input::InjectPointer(true, {500, 600});
  h.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::BEGAN);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), (Vec2{500, 600}));

  // Still pressed, so this is a move of the same finger, with delta (520 - 500, 640 - 600) = (20,
  // 40).
  Input::InjectPointer(true, {520, 640});
  h.Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::MOVED);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{20, 40}));

  Input::InjectPointer(false, {520, 640});
  h.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ENDED);
  h.Step();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, TwoFingersArePrimaryOnlyOnce) {
  Input::InjectTouch(0, TouchPhase::BEGAN, {100, 100});
  h.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Input::InjectTouch(1, TouchPhase::BEGAN, {300, 300});
  h.Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::BEGAN);
  // Button 0 goes down with the first finger and up with the last, so a second finger makes no new
  // press.
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  // The first real finger is the pointer's position.
  EXPECT_EQ(Input::mousePosition(), (Vec2{100, 100}));
  Input::InjectTouch(0, TouchPhase::ENDED, {100, 100});
  h.Step();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  Input::InjectTouch(1, TouchPhase::ENDED, {300, 300});
  h.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, KeysHoldBetweenDownAndUp) {
  Input::InjectKey(SDLK_LEFT, true);
  h.Step();
  EXPECT_TRUE(Input::GetKeyDown(SDLK_LEFT));
  EXPECT_TRUE(Input::GetKey(SDLK_LEFT));
  EXPECT_FALSE(Input::GetKey(SDLK_RIGHT));
  h.Step(10);
  EXPECT_FALSE(Input::GetKeyDown(SDLK_LEFT));
  EXPECT_TRUE(Input::GetKey(SDLK_LEFT));
  Input::InjectKey(SDLK_LEFT, false);
  h.Step();
  EXPECT_TRUE(Input::GetKeyUp(SDLK_LEFT));
  EXPECT_FALSE(Input::GetKey(SDLK_LEFT));
  h.Step();
  EXPECT_FALSE(Input::GetKeyUp(SDLK_LEFT));

  // A tap of a key inside one frame is still seen down, then up.
  Input::InjectKey(SDLK_p, true);
  Input::InjectKey(SDLK_p, false);
  h.Step();
  EXPECT_TRUE(Input::GetKeyDown(SDLK_p));
  h.Step();
  EXPECT_TRUE(Input::GetKeyUp(SDLK_p));
}

// Takes window pixels with y down. SDL_TOUCH_MOUSEID in which marks an event that SDL derived from
// a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Finger coordinates are fractions of the window from 0 to 1, with y down, unlike the pixels of a
// mouse event.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  e.key.repeat = repeat;
  return e;
}

TEST_F(InputTest, SdlEventsMapToCanvasUnitsWithYUp) {
  // The window is 540 x 960: half a canvas unit per pixel, canvas 1080 x 1920.
  Input::HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 270, 0));
  h.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  // 270 pixels * 2 = 540, and pixel row 0 is the top, so y is 1920.
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{540, 1920}));
  Input::HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, 270, 0));
  h.Step(2);

  // A mouse event SDL made up from a touch is left to the touch events.
  Input::HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
  Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 99, 0.25f, 0.75f));
  h.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  // 0.25 * 1080 = 270 and (1 - 0.75) * 1920 = 480. A count of 1 also shows that the mouse event
  // added no second touch.
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{270, 480}));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Input::HandleSdlEvent(Finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f));
  h.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::MOVED);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{270, 480}));
  Input::HandleSdlEvent(Finger(SDL_FINGERUP, 99, 0.5f, 0.5f));
  h.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ENDED);
  h.Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeyRepeatIsIgnoredAndFocusLossReleasesEverything) {
  Input::HandleSdlEvent(Key(SDL_KEYDOWN, SDLK_a));
  Input::HandleSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
  h.Step();
  // SDL sends further key-down events with repeat set while a key is held; they must not count as
  // new presses.
  Input::HandleSdlEvent(Key(SDL_KEYDOWN, SDLK_a, true));
  h.Step();
  EXPECT_FALSE(Input::GetKeyDown(SDLK_a));
  EXPECT_TRUE(Input::GetKey(SDLK_a));

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Input::HandleSdlEvent(focus);
  // Losing focus ends the touch as CANCELED rather than ENDED, while the key and button 0 report a
  // normal up for this frame.
  h.Step();
  EXPECT_FALSE(Input::GetKey(SDLK_a));
  EXPECT_TRUE(Input::GetKeyUp(SDLK_a));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::CANCELED);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

}  // namespace
