#include "desktop/DesktopControls.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "desktop/Gamepad.h"
#include "engine/GamePause.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "platform/AdsOverlay.h"
#include "game/GameManager.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;
using Pebblekit::UICenter;
using Dir = DesktopControls::Dir;

bool Shown(const engine::Node* n) { return n && n->activeInHierarchy(); }

// The real game with the desktop controls on it; keys arrive as SDL events, as from a window.
class DesktopControlsTest : public ::testing::Test {
 protected:
  DesktopControlsTest() : controls(boot.h().world()) {}

  void Key(int sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    engine::Input::HandleSdlEvent(e);
  }
  // Down one frame, up the next, then two frames for the tap it makes to land.
  void Press(int sym) {
    Key(sym, true);
    step();
    Key(sym, false);
    step(3);
  }
  void step(int n = 1) { boot.h().Step(n); }
  bool Current(const char* name) const { return UICenter::instance->IsCurrent(name); }
  engine::GamePause& pause() { return boot.h().world().Service<engine::GamePause>(); }
  // The title's start, once pressed, leads home within a few seconds.
  bool StaysOnTitle() {
    return !boot.StepUntil([] { return UICenter::instance->IsCurrent("StartPanel"); }, 60 * 5);
  }

  support::HomeBoot boot;
  DesktopControls controls;
};

TEST_F(DesktopControlsTest, EnterPressesTheTitleStartAndThenDigsFromHome) {
  ASSERT_TRUE(boot.BootToTitle());
  EXPECT_EQ(controls.MainButton()->node()->name(), "btn_start");
  Press(SDLK_RETURN);
  ASSERT_TRUE(boot.StepUntil([] { return UICenter::instance->IsCurrent("StartPanel"); }, 600));
  ASSERT_TRUE(boot.StepUntil(
      [] { return StartPanel::instance->isClick && !UICenter::instance->mask->activeSelf(); }, 600));
  EXPECT_EQ(controls.MainButton(), nullptr) << "the home screen digs on open ground";
  Press(SDLK_SPACE);
  EXPECT_TRUE(Current("GamePanel"));
  EXPECT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
}

// A whole dig played from the keyboard: Space digs, the arrow steers, and Enter alone gets
// through what follows (the revive offer declined, a box taken, the haul collected).
TEST_F(DesktopControlsTest, EnterAloneGetsFromTheDigsEndBackHome) {
  ASSERT_TRUE(boot.BootToHome());
  const int64_t coins = PD::coin;
  Press(SDLK_SPACE);
  ASSERT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
  // Down until the dig ends or stops at the revive offer; Enter takes it from there.
  Key(SDLK_DOWN, true);
  ASSERT_TRUE(boot.StepUntil(
      [] { return !GameManager::instance->isOnDig || Shown(GamePanel::instance->revive_panel); }, 60 * 300));
  Key(SDLK_DOWN, false);
  bool home = false;
  for (int i = 0; i < 40 && !home; ++i) {
    Press(SDLK_RETURN);
    home = boot.StepUntil(
        [] { return UICenter::instance->IsCurrent("StartPanel") && StartPanel::instance->isClick; }, 30);
  }
  EXPECT_TRUE(home);
  EXPECT_GT(PD::coin, coins) << "the haul was collected";
}

// Space during the switch from the title to home: the mask covers the screen and the home
// gate is shut, so the tap it makes is refused, as a player's would be.
TEST_F(DesktopControlsTest, MainButtonDuringASwitchIsRefusedLikeATap) {
  ASSERT_TRUE(boot.BootToTitle());
  Press(SDLK_RETURN);
  ASSERT_TRUE(boot.StepUntil([] { return UICenter::instance->mask->activeSelf(); }, 600));
  Key(SDLK_SPACE, true);
  step();
  Key(SDLK_SPACE, false);
  ASSERT_TRUE(boot.StepUntil(
      [] { return StartPanel::instance && StartPanel::instance->isClick && !UICenter::instance->mask->activeSelf(); },
      600));
  step(10);
  EXPECT_TRUE(Current("StartPanel"));
  EXPECT_FALSE(GameManager::instance->isOnDig);
}

TEST_F(DesktopControlsTest, PKeyAndFocusLossPauseBehindACard) {
  ASSERT_TRUE(boot.BootToTitle());
  struct Case {
    const char* how;
    int resume_key;
  } cases[] = {{"P", SDLK_p}, {"focus", SDLK_ESCAPE}};
  for (const Case& c : cases) {
    if (c.how[0] == 'P') {
      Press(SDLK_p);
    } else {
      pause().Set(true, engine::GamePause::FOCUS);  // what the App does on focus loss
      step(2);
      Press(SDLK_RETURN);  // keys do nothing while the window is away
      EXPECT_TRUE(controls.pauseShown());
      pause().Set(false, engine::GamePause::FOCUS);
      step(2);
    }
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(controls.pauseShown());
    EXPECT_TRUE(engine::AudioSystem::Get().paused());
    const double t = boot.h().world().time().time;
    step(30);
    EXPECT_EQ(boot.h().world().time().time, t) << "game time stands still";
    // A tap on the title's start lands on the card: it resumes, and the title stays.
    boot.TapNode(UICenter::instance->node()->Find("LogoPanel/btn_start"));
    EXPECT_FALSE(controls.pauseShown());
    EXPECT_TRUE(StaysOnTitle());
    Press(SDLK_p);
    ASSERT_TRUE(controls.pauseShown());
    Press(c.resume_key);
    EXPECT_FALSE(controls.pauseShown());
    EXPECT_FALSE(pause().paused());
    EXPECT_FALSE(engine::AudioSystem::Get().paused());
    EXPECT_GT(boot.h().world().time().time, t);
  }
}

TEST_F(DesktopControlsTest, MSwitchesTheSoundSettingAndHelpCardListsTheKeys) {
  ASSERT_TRUE(boot.BootToTitle());
  const bool before = PD::isAudio;
  Press(SDLK_m);
  EXPECT_EQ(PD::isAudio, !before);
  Press(SDLK_m);
  EXPECT_EQ(PD::isAudio, before);

  for (bool question : {false, true}) {
    if (question) {
      // "?" comes as typed text (its key differs by layout), beside the key event of its key.
      Key(SDLK_SLASH, true);
      SDL_Event typed{};
      typed.type = SDL_TEXTINPUT;
      typed.text.text[0] = '?';
      engine::Input::HandleSdlEvent(typed);
      step();
      Key(SDLK_SLASH, false);
      step(3);
    } else {
      Press(SDLK_F1);
    }
    ASSERT_TRUE(controls.helpShown());
    engine::Node* card = boot.h().world().FindNodeByName(DesktopControls::kHelpName);
    ASSERT_NE(card, nullptr);
    int lines = 0;
    bool lists_pause = false;
    for (int i = 0; engine::Node* n = card->Find("card/line" + std::to_string(i)); ++i, ++lines)
      lists_pause = lists_pause || n->GetComponent<engine::Text>()->text.starts_with("P:");
    EXPECT_EQ(lines, int(DesktopControls::KeyMap().size()) + 1);
    EXPECT_TRUE(lists_pause);
    // Enter closes the card and does not reach the title's start behind it.
    Press(SDLK_RETURN);
    EXPECT_FALSE(controls.helpShown());
    EXPECT_TRUE(StaysOnTitle());
  }
}

// The options, a side screen: the arrows show and move a focus frame over its buttons, Enter
// presses the focused one through its own click path, Esc closes the screen.
TEST_F(DesktopControlsTest, ArrowsMoveAVisibleFocusOnASideScreen) {
  ASSERT_TRUE(boot.BootToHome());
  auto name = [this] { return controls.focused() ? controls.focused()->node()->name() : std::string("none"); };
  Press(SDLK_DOWN);
  EXPECT_EQ(name(), "none") << "no focus on the home screen";
  boot.TapNode(boot.HomeNode("btn_option"));
  ASSERT_TRUE(boot.StepUntil([] { return UICenter::instance->IsCurrent("OptionPanel"); }, 120));
  step(60);  // the card grows in
  EXPECT_EQ(boot.h().world().FindNodeByName(DesktopControls::kFocusName), nullptr) << "hidden until an arrow";
  Press(SDLK_DOWN);
  EXPECT_EQ(name(), "btn_close") << "the first arrow shows the focus on the main button";
  // The frame sits on whatever is focused; Down walks strictly downwards until nothing is
  // lower, Up climbs back to the top. Judged by the screen's own layout, whatever it holds.
  auto centre_y = [](engine::Button* b) {
    const engine::Rect r = b->node()->GetComponent<engine::RectTransform>()->WorldRect();
    return r.y + r.h * 0.5f;  // y down
  };
  auto framed = [this] {
    engine::Node* frame = boot.h().world().FindNodeByName(DesktopControls::kFocusName);
    if (frame == nullptr || controls.focused() == nullptr) return false;
    const engine::Rect b = controls.focused()->node()->GetComponent<engine::RectTransform>()->WorldRect();
    const engine::Rect top = frame->Find("top")->GetComponent<engine::RectTransform>()->WorldRect();
    return std::fabs(top.y + top.h - b.y) < 1.f && std::fabs(top.x + top.w * 0.5f - (b.x + b.w * 0.5f)) < 1.f;
  };
  EXPECT_TRUE(framed());
  engine::Node* panel = boot.h().world().FindNodeByName("OptionPanel");
  ASSERT_NE(panel, nullptr);
  std::vector<engine::Button*> buttons;
  for (const char* path : {"bg/btn_audio", "bg/btn_vibrate", "bg/btn_agreement", "bg/btn_privacy", "bg/btn_close"})
    if (engine::Node* b = panel->Find(path)) buttons.push_back(b->GetComponent<engine::Button>());
  ASSERT_EQ(buttons.size(), 5u);
  auto lowest = [&] {
    float y = 0;
    for (engine::Button* b : buttons) y = std::max(y, centre_y(b));
    return y;
  };
  bool passed_audio = false;
  for (int i = 0; i < 12; ++i) {
    engine::Button* from = controls.focused();
    Press(SDLK_DOWN);
    ASSERT_TRUE(framed());
    if (controls.focused() == from) break;
    EXPECT_GT(centre_y(controls.focused()), centre_y(from)) << name();
    passed_audio = passed_audio || name() == "btn_audio";
  }
  EXPECT_TRUE(passed_audio);
  EXPECT_GE(centre_y(controls.focused()), lowest() - 1.f) << "stopped at the bottom: " << name();
  for (int i = 0; i < 12 && name() != "btn_audio"; ++i) {
    engine::Button* from = controls.focused();
    Press(i % 2 ? SDLK_UP : SDLK_w);
    ASSERT_NE(controls.focused(), from) << "stuck below the audio switch";
    EXPECT_LT(centre_y(controls.focused()), centre_y(from)) << name();
  }
  ASSERT_EQ(name(), "btn_audio");
  const bool sound = PD::isAudio;
  Press(SDLK_RETURN);
  step(30);  // the press pulses the button before it acts
  EXPECT_EQ(PD::isAudio, !sound) << "Enter pressed the focused switch";
  // M on the options presses their switch, which then shows the setting.
  Press(SDLK_m);
  step(30);
  EXPECT_EQ(PD::isAudio, sound);
  EXPECT_EQ(panel->Find("bg/btn_audio/open")->activeSelf(), sound);
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(boot.StepUntil([] { return UICenter::instance->IsCurrent("StartPanel"); }, 120));
  step(2);
  EXPECT_EQ(boot.h().world().FindNodeByName(DesktopControls::kFocusName), nullptr);
  EXPECT_EQ(name(), "none");
}

// The pad's A is the title's main button and its Start pauses, through SDL's virtual joystick.
TEST_F(DesktopControlsTest, GamepadPressesAndPausesThroughTheSamePath) {
  ASSERT_TRUE(engine::Gamepad::Init());
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int device = SDL_JoystickAttachVirtualEx(&d);
  ASSERT_GE(device, 0) << SDL_GetError();
  auto pump = [this](int frames) {
    for (int i = 0; i < frames; ++i) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        engine::Input::HandleSdlEvent(e);
        engine::Gamepad::HandleSdlEvent(e);
      }
      step();
    }
  };
  pump(2);
  SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(pad, nullptr);
  auto tap = [&](SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(pad, b, 1);
    pump(2);
    SDL_JoystickSetVirtualButton(pad, b, 0);
    pump(3);
  };
  ASSERT_TRUE(boot.BootToTitle());
  tap(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(controls.pauseShown());
  tap(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(controls.pauseShown());
  tap(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(boot.StepUntil([] { return UICenter::instance->IsCurrent("StartPanel"); }, 600));
  engine::Gamepad::CloseAll();
  SDL_JoystickDetachVirtual(device);
}

// A host ad over the title is the top screen: Enter closes a page but not a video still
// running (that would lose its reward), Esc closes either; the title below is never pressed.
TEST_F(DesktopControlsTest, AnAdOverTheGameTakesEnterAndEscFirst) {
  ASSERT_TRUE(boot.BootToTitle());
  int page_closed = 0;
  AdsOverlay::ShowPage("test", [&] { ++page_closed; });
  step(2);
  Press(SDLK_RETURN);
  step(2);
  EXPECT_EQ(page_closed, 1);
  EXPECT_EQ(AdsOverlay::Current(), nullptr);

  std::optional<bool> video_watched;
  AdsOverlay::ShowVideo("test", 30, [&](bool watched) { video_watched = watched; });
  step(2);
  Press(SDLK_RETURN);
  step(2);
  EXPECT_FALSE(video_watched) << "Enter does not cut a video short";
  Press(SDLK_ESCAPE);
  step(2);
  EXPECT_EQ(video_watched, false);
  EXPECT_TRUE(StaysOnTitle());
}

TEST(DesktopControlsNeighbourTest, NearestInTheDirectionWithOffAxisCountedDouble) {
  const std::vector<engine::Vec2> buttons = {{100, 100}, {300, 100}, {100, 300}, {500, 140}, {260, 600}};
  struct Case {
    engine::Vec2 from;
    Dir d;
    std::optional<size_t> want;
  } cases[] = {
      {{100, 100}, Dir::RIGHT, 1},       // same row
      {{300, 100}, Dir::RIGHT, 3},       // slightly higher, the only one that way
      {{100, 100}, Dir::UP, 2},          // y up
      {{100, 300}, Dir::UP, 4},
      {{100, 300}, Dir::DOWN, 0},        // straight below beats the nearer diagonal
      {{100, 100}, Dir::LEFT, std::nullopt},
      {{100, 100}, Dir::DOWN, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopControls::Neighbour(c.from, buttons, c.d), c.want) << c.from.x << "," << c.from.y;
}

}  // namespace
