#include "shell/KeyControls.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "shell/Gamepad.h"
#include "engine/GamePause.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/UICenter.h"
#include "platform/AdsOverlay.h"
#include "game/GameManager.h"
#include "screens/CollectionPanel.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"
#include "support/HomeBoot.h"
#include "support/VirtualPad.h"

namespace {

using PD = PlayerDataManager;
using Pebblekit::UICenter;
using Dir = KeyControls::Dir;

bool Shown(const engine::Node* n) { return n && n->activeInHierarchy(); }

// The real game with the key controls on it; keys arrive as SDL events, as from a window.
class KeyControlsTest : public ::testing::Test {
 protected:
  KeyControlsTest() : controls(boot.h().world()) {}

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
  KeyControls controls;
};

TEST_F(KeyControlsTest, EnterPressesTheTitleStartAndThenDigsFromHome) {
  ASSERT_TRUE(boot.BootToTitle());
  EXPECT_EQ(controls.MainButton()->node()->name(), "btn_start");
  Press(SDLK_RETURN);
  ASSERT_TRUE(boot.StepUntil([] { return UICenter::instance->IsCurrent("StartPanel"); }, 600));
  ASSERT_TRUE(boot.StepUntil(
      [] { return UICenter::GetPanel<StartPanel>()->isClick && !UICenter::instance->mask->activeSelf(); }, 600));
  EXPECT_EQ(controls.MainButton(), nullptr) << "the home screen digs on open ground";
  Press(SDLK_SPACE);
  EXPECT_TRUE(Current("GamePanel"));
  EXPECT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
}

// A whole dig played from the keyboard: Space digs, the arrow steers, and Enter alone gets
// through what follows (the revive offer declined, a box taken, the haul collected).
TEST_F(KeyControlsTest, EnterAloneGetsFromTheDigsEndBackHome) {
  ASSERT_TRUE(boot.BootToHome());
  const int64_t coins = PD::coin;
  Press(SDLK_SPACE);
  ASSERT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
  // Down until the dig ends or stops at the revive offer; Enter takes it from there.
  Key(SDLK_DOWN, true);
  ASSERT_TRUE(boot.StepUntil(
      [] { return !GameManager::instance->isOnDig || Shown(UICenter::GetPanel<GamePanel>()->revive_panel); },
      60 * 300));
  Key(SDLK_DOWN, false);
  bool home = false;
  for (int i = 0; i < 40 && !home; ++i) {
    Press(SDLK_RETURN);
    home = boot.StepUntil(
        [] { return UICenter::instance->IsCurrent("StartPanel") && UICenter::GetPanel<StartPanel>()->isClick; }, 30);
  }
  EXPECT_TRUE(home);
  EXPECT_GT(PD::coin, coins) << "the haul was collected";
}

// Space during the switch from the title to home: the mask covers the screen and the home
// gate is shut, so the tap it makes is refused, as a player's would be.
TEST_F(KeyControlsTest, MainButtonDuringASwitchIsRefusedLikeATap) {
  ASSERT_TRUE(boot.BootToTitle());
  Press(SDLK_RETURN);
  ASSERT_TRUE(boot.StepUntil([] { return UICenter::instance->mask->activeSelf(); }, 600));
  Key(SDLK_SPACE, true);
  step();
  Key(SDLK_SPACE, false);
  ASSERT_TRUE(boot.StepUntil(
      [] {
        const StartPanel* home = UICenter::GetPanel<StartPanel>();
        return home && home->isClick && !UICenter::instance->mask->activeSelf();
      },
      600));
  step(10);
  EXPECT_TRUE(Current("StartPanel"));
  EXPECT_FALSE(GameManager::instance->isOnDig);
}

TEST_F(KeyControlsTest, PKeyAndFocusLossPauseBehindACard) {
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

TEST_F(KeyControlsTest, MSwitchesTheSoundSettingAndHelpCardListsTheKeys) {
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
    engine::Node* card = boot.h().world().FindNodeByName(KeyControls::kHelpName);
    ASSERT_NE(card, nullptr);
    int lines = 0;
    std::string all;
    for (int i = 0; engine::Node* n = card->Find("card/keys/line" + std::to_string(i)); ++i, ++lines)
      all += n->GetComponent<engine::Text>()->text + "\n";
    EXPECT_EQ(lines, int(KeyControls::KeyMap().size()));
    for (const char* key : {"\nP:", "\nM:", "[", "]", "- /", "=", "F1", "F3", "F11", "Esc", "Enter", "Start"})
      EXPECT_NE(all.find(key), std::string::npos) << key << " in\n" << all;
    EXPECT_EQ(controls.focused()->name(), "btn_ok");
    // Enter closes the card and does not reach the title's start behind it.
    Press(SDLK_RETURN);
    EXPECT_FALSE(controls.helpShown());
    EXPECT_TRUE(StaysOnTitle());
  }
}

// The options, over the home screen: the frame is on the close button at once, Down walks it
// strictly downwards until nothing is lower, Up climbs back, Enter presses the framed switch
// through its own click path, Esc closes the screen.
TEST_F(KeyControlsTest, ArrowsMoveAVisibleFocusOnEveryScreen) {
  ASSERT_TRUE(boot.BootToHome());
  auto name = [this] { return controls.focused() ? controls.focused()->name() : std::string("none"); };
  step(2);
  EXPECT_EQ(controls.focused(), boot.HomeNode("tap_hint/dig_focus")) << "home starts on the dig";
  EXPECT_TRUE(controls.frameShown());
  boot.TapNode(boot.HomeNode("btn_option"));
  ASSERT_TRUE(boot.StepUntil([] { return UICenter::instance->IsCurrent("OptionPanel"); }, 120));
  step(60);  // the card grows in
  EXPECT_EQ(name(), "btn_close") << "a screen's first focus is its main button";
  auto centre_y = [](engine::Node* b) {
    const engine::Rect r = b->GetComponent<engine::RectTransform>()->WorldRect();
    return r.y + r.h * 0.5f;  // y down
  };
  // The frame sits around whatever is focused, judged by the screen's own layout.
  auto framed = [this] {
    engine::Node* frame = boot.h().world().FindNodeByName(KeyControls::kFocusName);
    if (frame == nullptr || controls.focused() == nullptr) return false;
    const engine::Rect b = controls.focused()->GetComponent<engine::RectTransform>()->WorldRect();
    const engine::Rect top = frame->Find("gold0")->GetComponent<engine::RectTransform>()->WorldRect();
    const engine::Rect left = frame->Find("gold3")->GetComponent<engine::RectTransform>()->WorldRect();
    return top.y + top.h < b.y && top.y + top.h > b.y - 40 && std::fabs(top.x + top.w * 0.5f - (b.x + b.w * 0.5f)) < 1.f &&
           left.x + left.w < b.x && left.x + left.w > b.x - 40;
  };
  EXPECT_TRUE(framed());
  engine::Node* panel = boot.h().world().FindNodeByName("OptionPanel");
  ASSERT_NE(panel, nullptr);
  std::vector<engine::Node*> buttons;
  for (const char* path : {"bg/btn_audio", "bg/btn_vibrate", "bg/btn_agreement", "bg/btn_privacy", "bg/btn_close"})
    if (engine::Node* b = panel->Find(path)) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), 5u);
  auto lowest = [&] {
    float y = 0;
    for (engine::Node* b : buttons) y = std::max(y, centre_y(b));
    return y;
  };
  bool passed_audio = false;
  for (int i = 0; i < 12; ++i) {
    engine::Node* from = controls.focused();
    Press(SDLK_DOWN);
    ASSERT_TRUE(framed());
    if (controls.focused() == from) break;
    EXPECT_GT(centre_y(controls.focused()), centre_y(from)) << name();
    passed_audio = passed_audio || name() == "btn_audio";
  }
  EXPECT_TRUE(passed_audio);
  EXPECT_GE(centre_y(controls.focused()), lowest() - 1.f) << "stopped at the bottom: " << name();
  for (int i = 0; i < 12 && name() != "btn_audio"; ++i) {
    engine::Node* from = controls.focused();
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
  EXPECT_EQ(controls.focused(), boot.HomeNode("tap_hint/dig_focus"));
}

// The mouse takes the frame away as soon as it moves; the next key brings it back where it was.
TEST_F(KeyControlsTest, MouseHidesTheFrameUntilTheNextKey) {
  ASSERT_TRUE(boot.BootToHome());
  Press(SDLK_RIGHT);
  engine::Node* at = controls.focused();
  ASSERT_NE(at, nullptr);
  ASSERT_TRUE(controls.frameShown());
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 100;
  motion.motion.y = 100;
  engine::Input::HandleSdlEvent(motion);
  step(2);
  EXPECT_FALSE(controls.frameShown());
  EXPECT_EQ(boot.h().world().FindNodeByName(KeyControls::kFocusName), nullptr);
  Press(SDLK_LEFT);
  EXPECT_TRUE(controls.frameShown());
  EXPECT_NE(controls.focused(), nullptr);
}

// The "Upgrade your drill!" tip closes on a tap: Enter at the frame it shows does what a tap
// there would (nothing while it slides in), never starts a dig behind it nor skips its lesson;
// once it takes taps, Enter closes it and the lesson goes on, and only the next Enter digs.
TEST_F(KeyControlsTest, EnterOnTheUpgradeTipClosesItAndNeverDigs) {
  ASSERT_TRUE(boot.BootToTitle());
  PD::teach_process = 1;
  ASSERT_TRUE(boot.TitleToHome());
  engine::Node* tip = boot.HomeNode("teach_2");
  ASSERT_TRUE(Shown(tip));
  auto* tip_button = tip->GetComponent<engine::Button>();
  ASSERT_FALSE(tip_button->interactable) << "the tip is still sliding in";
  for (int key : {SDLK_RETURN, SDLK_SPACE, SDLK_ESCAPE}) {
    Press(key);
    EXPECT_EQ(controls.focused(), tip) << "the tip takes the keys alone";
    EXPECT_TRUE(Current("StartPanel")) << key;
    EXPECT_FALSE(GameManager::instance->isOnDig);
    EXPECT_EQ(PD::teach_process, 1) << "the lesson is kept";
    EXPECT_TRUE(Shown(tip));
  }
  ASSERT_TRUE(boot.StepUntil([tip_button] { return tip_button->interactable; }, 60 * 4));
  Press(SDLK_RETURN);
  step(10);
  EXPECT_FALSE(Shown(tip)) << "Enter closed the tip";
  EXPECT_EQ(PD::teach_process, 2);
  EXPECT_TRUE(Current("StartPanel")) << "and did not dig";
  EXPECT_EQ(controls.focused(), boot.HomeNode("tap_hint/dig_focus"));
  Press(SDLK_RETURN);
  EXPECT_TRUE(Current("GamePanel"));
}

// The first dig's tutorial card closes on a touch once it takes one; Esc closes it just so,
// and does not pause the dig as well.
TEST_F(KeyControlsTest, EscClosesTheFirstDigsCardWithoutPausing) {
  ASSERT_TRUE(boot.BootToTitle());
  PD::teach_process = 0;
  ASSERT_TRUE(boot.TitleToHome());
  ASSERT_TRUE(boot.StepUntil(
      [] { return UICenter::GetPanel<StartPanel>()->isClick && !UICenter::instance->mask->activeSelf(); }, 600));
  Press(SDLK_RETURN);
  ASSERT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 8));
  engine::Button* card = UICenter::GetPanel<GamePanel>()->teach1;
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(boot.StepUntil([card] { return Shown(card->node()) && card->interactable; }, 60 * 8));
  Press(SDLK_ESCAPE);
  step(2);
  EXPECT_FALSE(Shown(card->node()));
  EXPECT_EQ(PD::teach_process, 1);
  EXPECT_FALSE(controls.pauseShown());
  EXPECT_FALSE(pause().paused());
}

// In a dig, Esc has nothing to close: it pauses behind the pause card, whose frame starts on
// Resume; the arrows reach the sound switch, Enter flips it (the label follows), and Resume
// plays on.
TEST_F(KeyControlsTest, EscInADigOpensThePauseCard) {
  ASSERT_TRUE(boot.BootToTitle());
  PD::teach_process = 10;  // past the first dig's tutorial card
  ASSERT_TRUE(boot.TitleToHome());
  Press(SDLK_SPACE);
  ASSERT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
  step(60);
  EXPECT_EQ(controls.focused(), nullptr) << "no frame while the arrows steer";
  EXPECT_FALSE(controls.frameShown());
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(controls.pauseShown());
  EXPECT_TRUE(pause().paused(engine::GamePause::PLAYER));
  engine::Node* card = boot.h().world().FindNodeByName(KeyControls::kPauseName);
  ASSERT_NE(card, nullptr);
  ASSERT_NE(controls.focused(), nullptr);
  EXPECT_EQ(controls.focused()->name(), "btn_resume");
  EXPECT_TRUE(controls.frameShown());
  auto label = [card] { return card->Find("card/btn_sound/Text")->GetComponent<engine::Text>()->text; };
  const bool sound = PD::isAudio;
  Press(SDLK_DOWN);
  ASSERT_EQ(controls.focused()->name(), "btn_sound");
  Press(SDLK_RETURN);
  EXPECT_EQ(PD::isAudio, !sound);
  EXPECT_EQ(label(), PD::isAudio ? "Sound on" : "Sound off");
  EXPECT_TRUE(controls.pauseShown()) << "the switch does not play on";
  Press(SDLK_UP);
  Press(SDLK_RETURN);
  EXPECT_FALSE(controls.pauseShown());
  EXPECT_FALSE(pause().paused());
  EXPECT_TRUE(GameManager::instance->isOnDig);
  Press(SDLK_p);
  EXPECT_TRUE(controls.pauseShown()) << "P pauses a dig too";
  Press(SDLK_ESCAPE);
  EXPECT_FALSE(controls.pauseShown());
}

// A toast shows near the top, clear of the direction buttons it used to cover.
TEST_F(KeyControlsTest, ToastsShowNearTheTopClearOfTheDirectionButtons) {
  ASSERT_TRUE(boot.BootToHome());
  Press(SDLK_SPACE);
  ASSERT_TRUE(boot.StepUntil([] { return GameManager::instance->isOnDig; }, 60 * 6));
  step(60);
  Press(SDLK_m);
  engine::Node* toast = boot.h().world().FindNodeByName("HostToast");
  ASSERT_NE(toast, nullptr);
  const engine::Rect t = toast->Find("back")->GetComponent<engine::RectTransform>()->WorldRect();
  const engine::Rect pad = UICenter::GetPanel<GamePanel>()->btn_dir->GetComponent<engine::RectTransform>()->WorldRect();
  EXPECT_LT(t.y + t.h, engine::Input::canvasHeight() * 0.25f) << "in the top quarter";
  EXPECT_GT(t.y, 0.f);
  EXPECT_TRUE(t.y + t.h < pad.y || pad.y + pad.h < t.y) << "not over the direction buttons";
}

// The album is longer than the window: Down past the lowest card on screen brings the page up
// as the wheel does, until the last row is reached and framed.
TEST_F(KeyControlsTest, DownWalksTheAlbumToItsLastRow) {
  ASSERT_TRUE(boot.BootToTitle());
  PD::teach_process = 10;
  ASSERT_TRUE(boot.TitleToHome());
  boot.TapNode(boot.HomeNode("btn_collection"));
  ASSERT_TRUE(boot.StepUntil(
      [] {
        const CollectionPanel* album = UICenter::GetPanel<CollectionPanel>();
        return album && album->isClick && UICenter::instance->IsCurrent("CollectionPanel") &&
               !UICenter::instance->mask->activeSelf();
      },
      120));
  step(60);
  CollectionPanel* album = UICenter::GetPanel<CollectionPanel>();
  const float top = album->normal->localPosition().y;
  engine::Node* last = album->CardOf(1036);
  ASSERT_NE(last, nullptr);
  for (int i = 0; i < 80 && controls.focused() != last; ++i) Press(SDLK_DOWN);
  EXPECT_GT(album->normal->localPosition().y, top) << "the page came along";
  EXPECT_TRUE(controls.focused() == last || controls.focused() == album->CardOf(1035))
      << (controls.focused() ? controls.focused()->name() : "none");
}

// The pad's A is the title's main button and its Start pauses, through SDL's virtual joystick.
TEST_F(KeyControlsTest, GamepadPressesAndPausesThroughTheSamePath) {
  ASSERT_TRUE(engine::Gamepad::Init());
  const int device = support::AttachVirtualPad();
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
TEST_F(KeyControlsTest, AnAdOverTheGameTakesEnterAndEscFirst) {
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

TEST(KeyControlsNeighbourTest, NearestInTheDirectionWithOffAxisCountedDouble) {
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
    EXPECT_EQ(KeyControls::Neighbour(c.from, buttons, c.d), c.want) << c.from.x << "," << c.from.y;
}

}  // namespace
