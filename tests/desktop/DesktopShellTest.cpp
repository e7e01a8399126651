#include "desktop/DesktopShell.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/App.h"
#include "engine/Input.h"
#include "shell/Gamepad.h"
#include "support/VirtualPad.h"

namespace {

using engine::Gamepad;
using engine::Input;

// The desktop shell gives a pad's events to the pads and closes them with the App: a pad
// attached to SDL's virtual joystick presses Return through it.
TEST(DesktopShellTest, PadsComeAndGoThroughTheShell) {
  Input::Reset();
  engine::App::Config c;
  c.headless = true;
  auto app = std::make_unique<engine::App>(c, std::make_shared<DesktopShell>(DesktopShell::Options{}));
  ASSERT_TRUE(app->Init());
  ASSERT_TRUE(Gamepad::Init());
  const int device = support::AttachVirtualPad();
  ASSERT_GE(device, 0) << SDL_GetError();
  app->RunFrames(2);
  EXPECT_EQ(Gamepad::count(), 1);
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  app->RunFrames(2);
  EXPECT_TRUE(Input::GetKey(SDLK_RETURN));
  app.reset();
  EXPECT_EQ(Gamepad::count(), 0) << "closed with the App";
  SDL_JoystickDetachVirtual(device);
  Input::Reset();
}

}  // namespace
