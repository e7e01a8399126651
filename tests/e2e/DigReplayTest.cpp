#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "data/DigRecording.h"
#include "data/LifetimeStats.h"
#include "data/PlayerDataManager.h"
#include "engine/ui/Canvas.h"
#include "engine/Input.h"
#include "framework/UICenter.h"
#include "game/DigRecorder.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"
#include "screens/ReplayDriver.h"
#include "engine/ui/Button.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;
using support::HomeBoot;

bool Shown(const engine::Node* n) { return n && n->activeInHierarchy(); }

// A dig played with real input: a tap on the home screen's free area, then arrow keys held and
// changed at random moments (seeded), pop-ups closed with taps, until the haul is counted.
std::optional<DigRecording> PlayOneDig(uint64_t seed, uint32_t script_seed,
                                       const std::function<void(HomeBoot&)>& at_results = {},
                                       const std::function<void()>& before_dig = {}) {
  HomeBoot boot(HomeBoot::Options{.seed = seed});
  if (!boot.BootToTitle()) return std::nullopt;
  // Past the tutorial, and saved so: the recording takes the profile from the store.
  while (PD::teach_process < 10) PD::FinishATeach();
  if (!boot.TitleToHome()) return std::nullopt;
  boot.h().StepSeconds(0.5f);
  if (before_dig) before_dig();
  boot.Tap({engine::Canvas::kWidth * 0.5f, engine::Input::canvasHeight() * 0.5f + 100});
  if (!DigRecorder::recording()) return std::nullopt;
  std::mt19937 script(script_seed);
  const int keys[] = {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
  int held = 0;
  for (int frame = 0; frame < 60 * 60 * 5 && DigRecorder::recording(); ++frame) {
    GamePanel* p = GamePanel::instance;
    if (p && Shown(p->revive_close)) {
      boot.TapNode(p->revive_close);
      continue;
    }
    if (p && Shown(p->box_close)) {
      boot.TapNode(p->box_close);
      continue;
    }
    if (frame % 9 == 0) {
      if (held) engine::Input::InjectKey(held, false);
      held = script() % 3 == 0 ? 0 : keys[script() % 5];
      if (held) engine::Input::InjectKey(held, true);
    }
    boot.h().Step();
  }
  if (DigRecorder::recording()) return std::nullopt;
  if (at_results) at_results(boot);
  return DigRecording::Load();
}

// The recording played back in a fresh boot on another seed, frame by frame.
std::unique_ptr<ReplayDriver> PlayBack(HomeBoot& boot, const DigRecording& rec) {
  for (const auto& [key, value] : rec.profile) boot.h().prefs().SetString(key, value);
  if (!boot.BootToTitle()) return nullptr;
  auto driver = std::make_unique<ReplayDriver>(boot.h().world(), rec, stdout);
  engine::Input::SetLive(false);
  for (int i = 0; i < 60 * 60 * 10 && !driver->done(); ++i) boot.h().world().Step(driver->NextStep());
  engine::Input::SetLive(true);
  return driver;
}

TEST(DigReplayTest, ALastDigPlaysBackToTheSameDepthItemsAndHaul) {
  for (const auto [seed, script] : {std::pair<uint64_t, uint32_t>{3, 11}, {8, 5}}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto rec = PlayOneDig(seed, script);
    ASSERT_TRUE(rec) << "the dig was not recorded";
    ASSERT_FALSE(LifetimeStats::recent.empty());
    EXPECT_EQ(rec->depth, LifetimeStats::recent.back().depth);
    EXPECT_EQ(rec->haul, LifetimeStats::recent.back().haul);
    EXPECT_GT(rec->depth, 0);
    EXPECT_GT(rec->FrameCount(), 120);
    int keys = 0;
    for (const auto& e : rec->events) keys += e.event.code == SDLK_DOWN || e.event.code == SDLK_LEFT;
    EXPECT_GT(keys, 4);
    EXPECT_FALSE(rec->profile.empty());
    EXPECT_EQ(rec->profile.count(DigRecording::kKey), 0u);

    HomeBoot boot(HomeBoot::Options{.seed = seed * 1000 + 17});
    auto driver = PlayBack(boot, *rec);
    ASSERT_TRUE(driver && driver->done());
    EXPECT_TRUE(driver->passed()) << driver->failure();
    EXPECT_EQ(driver->frame(), rec->FrameCount());
    ASSERT_NE(PlayerManager::instance, nullptr);
    EXPECT_EQ(PlayerManager::instance->normal_list, rec->normal);
    EXPECT_EQ(PlayerManager::instance->rare_list, rec->rare);
    EXPECT_EQ(GamePanel::instance->temp_coin_count, rec->haul);
    // A playback is not a dig of its own: nothing new is recorded.
    EXPECT_FALSE(DigRecorder::recording());
  }
}

TEST(DigReplayTest, APlaybackThatEndsOtherwiseSaysHow) {
  auto rec = PlayOneDig(3, 11);
  ASSERT_TRUE(rec);
  struct Case {
    const char* what;
    void (*change)(DigRecording&);
    const char* expected;
  } cases[] = {
      {"another haul", [](DigRecording& r) { r.haul += 1; }, "haul "},
      {"another depth", [](DigRecording& r) { r.depth += 10; }, "depth "},
      {"no input", [](DigRecording& r) { r.events.clear(); }, "the dig did not end"},
      {"a broken random state", [](DigRecording& r) { r.start_random = "not a state"; }, "random state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DigRecording changed = *rec;
    c.change(changed);
    HomeBoot boot(HomeBoot::Options{.seed = 3});
    auto driver = PlayBack(boot, changed);
    ASSERT_TRUE(driver && driver->done());
    EXPECT_FALSE(driver->passed());
    EXPECT_NE(driver->failure().find(c.expected), std::string::npos) << driver->failure();
    EXPECT_EQ(driver->ExitCode(), 1);
  }
}

TEST(DigReplayTest, WatchAgainHandsTheSavedDigToAWindowOfItsOwn) {
  bool shown = true;
  auto look = [&shown](HomeBoot&) { shown = Shown(GamePanel::instance->btn_watch_again->node()); };
  // Without a way to play it in a window of its own (tests, a playback itself) there is no button.
  ASSERT_TRUE(PlayOneDig(5, 3, look));
  EXPECT_FALSE(shown);

  std::optional<DigRecording> launched;
  auto tap = [&launched](HomeBoot& boot) {
    GamePanel* p = GamePanel::instance;
    ASSERT_TRUE(boot.StepUntil([p] { return !p->results_running() && p->isClick; }, 60 * 20));
    ASSERT_TRUE(Shown(p->btn_watch_again->node()));
    boot.TapNode(p->btn_watch_again->node());
    boot.h().StepSeconds(0.3f);
  };
  auto can_launch = [&launched] {
    ReplayDriver::watch_again = [&launched](const DigRecording& r) {
      launched = r;
      return true;
    };
  };
  const auto rec = PlayOneDig(6, 4, tap, can_launch);
  ASSERT_TRUE(rec);
  ASSERT_TRUE(launched);
  EXPECT_EQ(launched->ToJson(), rec->ToJson());
  ReplayDriver::watch_again = nullptr;
}

TEST(DigRecordingTest, ReadsBackWhatItWroteAndRefusesBrokenText) {
  DigRecording r;
  r.ground_random = "1 2 3";
  r.start_random = "4 5 6";
  r.start_clock = 1767225600.5;
  r.profile = {{"1101", "abc=="}};
  for (float dt : {1 / 60.f, 1 / 60.f, 1 / 30.f, 1 / 60.f}) r.AddStep(dt);
  r.events = {{0, {4, 0, 0, 0, {540, 900}}}, {3, {7, 0, 0, SDLK_DOWN, {}}}};
  r.depth = 40;
  r.normal = {1001, 1002};
  r.rare = {10003};
  r.haul = 77;
  ASSERT_EQ(r.steps.size(), 3u);
  EXPECT_EQ(r.FrameCount(), 4);
  EXPECT_FLOAT_EQ(r.StepAt(2), 1 / 30.f);
  EXPECT_FLOAT_EQ(r.StepAt(3), 1 / 60.f);
  EXPECT_EQ(r.StepAt(4), 0.f);
  const auto back = DigRecording::FromJson(r.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToJson(), r.ToJson());
  EXPECT_EQ(back->events[1].event, r.events[1].event);

  const std::string good = r.ToJson();
  auto with = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::string bad[] = {
      "",
      "[]",
      good.substr(0, good.size() / 2),
      with("\"haul\":77", "\"haul\":\"lots\""),
      with("[3,7,0,0,", "[9,7,0,0,"),    // an event past the last frame
      with("[3,7,0,0,", "[3,42,0,0,"),   // an unknown kind of event
      with("[0,4,0,0,", "[0,4,9,0,"),    // an unknown origin
      with("\"steps\":[", "\"steps\":[[0.0,1],"),  // a step of nothing
  };
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(DigRecording::FromJson(text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
