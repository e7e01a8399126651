#include "shell/Gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "data/PlayerDataManager.h"
#include "engine/App.h"
#include "engine/AppShell.h"
#include "engine/Input.h"
#include "engine/Tween.h"
#include "platform/DesktopHost.h"
#include "services/AndroidHost.h"
#include "services/MediaManager.h"
#include "support/VirtualPad.h"

namespace {

using engine::Gamepad;
using engine::Input;

// What the virtual pad's motors were told, as SDL hands it to the pad's driver.
std::vector<std::pair<Uint16, Uint16>>& Rumbles() {
  static std::vector<std::pair<Uint16, Uint16>> calls;
  return calls;
}
int SDLCALL RecordRumble(void*, Uint16 low, Uint16 high) {
  Rumbles().emplace_back(low, high);
  return 0;
}
int Buzzes() {
  return int(std::count_if(Rumbles().begin(), Rumbles().end(), [](const auto& r) { return r.first || r.second; }));
}

// What each shell does with the pads: every event the App pumps reaches them, and they close
// with the App.
class PadShell : public engine::AppShell {
 public:
  void HandleEvent(engine::App&, const SDL_Event& e) override { Gamepad::HandleSdlEvent(e); }
  void Closing(engine::App&) override { Gamepad::CloseAll(); }
};

// A pad attached through SDL's virtual joystick, read by a headless App whose frames pump SDL's
// events like a window's.
class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Rumbles().clear();
    engine::App::Config c;
    c.headless = true;
    app_ = std::make_unique<engine::App>(c, std::make_shared<PadShell>());
    ASSERT_TRUE(app_->Init());
    ASSERT_TRUE(Gamepad::Init());
    Attach();
  }
  void TearDown() override {
    Gamepad::CloseAll();
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    app_.reset();
    Input::Reset();
  }
  void Attach() {
    device_ = support::AttachVirtualPad(&RecordRumble);
    ASSERT_GE(device_, 0) << SDL_GetError();
    Frames(2);
    joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
    ASSERT_NE(joystick_, nullptr) << "the added pad was opened";
  }
  void Detach() {
    SDL_JoystickDetachVirtual(device_);
    device_ = -1;
    joystick_ = nullptr;
    Frames(2);
  }
  void Button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    Frames(2);
  }
  void Axis(SDL_GameControllerAxis a, Sint16 v) {
    SDL_JoystickSetVirtualAxis(joystick_, a, v);
    Frames(2);
  }
  void Frames(int n) { app_->RunFrames(n); }

  std::unique_ptr<engine::App> app_;
  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(GamepadTest, ButtonsArriveAsTheKeysTheyStandFor) {
  EXPECT_EQ(Gamepad::count(), 1);
  struct Case {
    SDL_GameControllerButton button;
    int key;
  } cases[] = {{SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDLK_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDLK_RIGHT},
               {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_DOWN},  {SDL_CONTROLLER_BUTTON_DPAD_UP, SDLK_UP},
               {SDL_CONTROLLER_BUTTON_A, SDLK_RETURN},        {SDL_CONTROLLER_BUTTON_B, SDLK_ESCAPE},
               {SDL_CONTROLLER_BUTTON_START, SDLK_p}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    Button(c.button, true);
    EXPECT_TRUE(Input::GetKey(c.key)) << "held while held";
    Frames(10);
    EXPECT_TRUE(Input::GetKey(c.key));
    Button(c.button, false);
    EXPECT_FALSE(Input::GetKey(c.key));
  }
  // Buttons with no meaning here press nothing.
  Button(SDL_CONTROLLER_BUTTON_X, true);
  for (const Case& c : cases) EXPECT_FALSE(Input::GetKey(c.key));
}

TEST_F(GamepadTest, LeftStickHoldsADirectionWithHysteresis) {
  struct Step {
    SDL_GameControllerAxis axis;
    Sint16 value;
    bool left, right, up, down;
  } steps[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, -12000, false, false, false, false},  // under the threshold
      {SDL_CONTROLLER_AXIS_LEFTX, -20000, true, false, false, false},
      {SDL_CONTROLLER_AXIS_LEFTX, -12000, true, false, false, false},  // eased back: still held
      {SDL_CONTROLLER_AXIS_LEFTX, -6000, false, false, false, false},
      {SDL_CONTROLLER_AXIS_LEFTX, 30000, false, true, false, false},
      {SDL_CONTROLLER_AXIS_LEFTY, 30000, false, true, false, true},  // y points down
      {SDL_CONTROLLER_AXIS_LEFTX, 0, false, false, false, true},
      {SDL_CONTROLLER_AXIS_LEFTY, -30000, false, false, true, false},
      {SDL_CONTROLLER_AXIS_RIGHTX, -30000, false, false, true, false},  // the right stick steers nothing
  };
  for (const Step& s : steps) {
    Axis(s.axis, s.value);
    SCOPED_TRACE(std::to_string(s.axis) + " at " + std::to_string(s.value));
    EXPECT_EQ(Input::GetKey(SDLK_LEFT), s.left);
    EXPECT_EQ(Input::GetKey(SDLK_RIGHT), s.right);
    EXPECT_EQ(Input::GetKey(SDLK_UP), s.up);
    EXPECT_EQ(Input::GetKey(SDLK_DOWN), s.down);
  }
}

// Pulled out mid-dig with the stick and a button held: nothing stays held; plugged in again,
// it works again.
TEST_F(GamepadTest, UnpluggingReleasesWhatItHeldAndReplugWorks) {
  Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  ASSERT_TRUE(Input::GetKey(SDLK_DOWN));
  ASSERT_TRUE(Input::GetKey(SDLK_LEFT));
  Detach();
  EXPECT_EQ(Gamepad::count(), 0);
  EXPECT_FALSE(Input::GetKey(SDLK_DOWN));
  EXPECT_FALSE(Input::GetKey(SDLK_LEFT));
  Attach();
  EXPECT_EQ(Gamepad::count(), 1);
  Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(Input::GetKey(SDLK_RETURN));
}

// The options' vibration switch buzzes the pad where the phone would vibrate: the driller's
// steps reach the host's tools plug-in, which the shell gave the pads' rumble.
TEST_F(GamepadTest, VibrationSwitchRumblesThePad) {
  std::vector<int> asked;  // the shell's rumble, as the host calls it
  AndroidHost::Install(std::make_shared<DesktopHost>(DesktopHost::Options{
      AdsNetwork::Mode::FILL, "organic", {}, nullptr, [&asked](int ms) {
        asked.push_back(ms);
        Gamepad::Rumble(ms);
      }}));
  PlayerDataManager::ResetForTests();
  PlayerDataManager::isVibrate = true;
  engine::Node* n = app_->world().CreateRoot("MediaManager");
  auto* media = n->AddComponent<MediaManager>();
  Frames(1);
  media->OnVibrate(50);
  EXPECT_EQ(asked, std::vector<int>{50});
  // SDL's driver for the pad got the buzz (later ones within it only extend it).
  ASSERT_EQ(Buzzes(), 1);
  EXPECT_EQ(Rumbles().back(), std::make_pair(Gamepad::kRumbleLow, Gamepad::kRumbleHigh));
  // Reduced motion keeps the window still, not the hands.
  engine::Tween::SetCalm(true);
  media->OnVibrate(50);
  engine::Tween::SetCalm(false);
  EXPECT_EQ(asked.size(), 2u);
  PlayerDataManager::ChangeVibrate();  // the options' switch, off
  ASSERT_FALSE(PlayerDataManager::isVibrate);
  media->OnVibrate(50);
  EXPECT_EQ(asked.size(), 2u);
  PlayerDataManager::ChangeVibrate();
  media->OnVibrate(50);
  EXPECT_EQ(asked.size(), 3u);
  AndroidHost::Install(nullptr);
  PlayerDataManager::ResetForTests();
}

// Without a pad (or headless) the vibration only shakes the window.
TEST_F(GamepadTest, NoPadNoRumble) {
  Detach();
  EXPECT_EQ(Gamepad::Rumble(50), 0);
  EXPECT_EQ(Gamepad::Rumble(0), 0);
  EXPECT_EQ(Buzzes(), 0);
}

}  // namespace
