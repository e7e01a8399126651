#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "replay/DigRecording.h"
#include "data/LifetimeStats.h"
#include "data/PlayerDataManager.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/Input.h"
#include "framework/PanelBase.h"
#include "framework/UICenter.h"
#include "replay/DigRecorder.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"
#include "replay/ReplayDriver.h"
#include "replay/ReplayLauncher.h"
#include "screens/StartPanel.h"
#include "platform/AdsOverlay.h"
#include "engine/ui/Button.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;
using support::HomeBoot;

bool Shown(const engine::Node* n) { return n && n->activeInHierarchy(); }

// What a frame of a dig ended with: the driller's place, and the random source's next draw
// (a draw more or less anywhere shows there, even when the dig happens to end the same).
struct FrameMark {
  engine::Vec3 place;
  uint64_t next_draw = 0;
  bool operator==(const FrameMark&) const = default;
};

class DigTrace {
 public:
  explicit DigTrace(engine::World& world) : world_(world) {
    hook_ = world.AddHook(engine::World::Phase::END_OF_FRAME, [this](engine::World&) {
      if (GameManager::instance && GameManager::instance->isOnDig && PlayerManager::instance) {
        std::mt19937_64 r = engine::Random::Engine();
        places.push_back({PlayerManager::instance->node()->position(), r()});
      }
    });
  }
  ~DigTrace() { world_.RemoveHook(hook_); }
  std::vector<FrameMark> places;

 private:
  engine::World& world_;
  int hook_ = 0;
};

struct DigScript {
  uint64_t seed = 1;
  uint32_t script_seed = 1;
  AdsNetwork::Mode ads = AdsNetwork::Mode::FILL;
  // Once the profile is loaded, before the title hands over to the home screen.
  std::function<void(HomeBoot&)> before_home;
  // Right before the last second on the home screen that the recording starts in.
  std::function<void(HomeBoot&)> before_dig;
  // Every frame of the dig before the script's own moves; true when it took the frame.
  std::function<bool(HomeBoot&)> each_frame;
  std::function<void(HomeBoot&)> at_results;
  // Starts the dig instead of a tap on open ground.
  std::function<void(HomeBoot&)> start;
  std::vector<FrameMark>* trace = nullptr;
};

// A dig played with real input: a tap on the home screen's free area, then arrow keys held and
// changed at random moments (seeded), pop-ups closed with taps, until the haul is counted.
std::optional<DigRecording> PlayOneDig(const DigScript& d) {
  HomeBoot boot(HomeBoot::Options{.ads = d.ads, .seed = d.seed});
  if (!boot.BootToTitle()) return std::nullopt;
  // Past the tutorial, and saved so: the recording takes the profile from the store.
  while (PD::teach_process < 10) PD::FinishATeach();
  if (d.before_home) d.before_home(boot);
  if (!boot.TitleToHome()) return std::nullopt;
  if (d.before_dig) d.before_dig(boot);
  // Longer than the frames a recording keeps before the dig.
  boot.h().StepSeconds(1.f);
  std::optional<DigTrace> trace;
  if (d.trace) trace.emplace(boot.h().world());
  if (d.start)
    d.start(boot);
  else
    boot.Tap({engine::Canvas::kWidth * 0.5f, engine::Input::canvasHeight() * 0.5f + 100});
  if (!DigRecorder::recording()) return std::nullopt;
  std::mt19937 script(d.script_seed);
  const int keys[] = {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
  int held = 0;
  for (int frame = 0; frame < 60 * 60 * 5 && DigRecorder::recording(); ++frame) {
    if (d.each_frame && d.each_frame(boot)) continue;
    GamePanel* p = Pebblekit::UICenter::GetPanel<GamePanel>();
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
  if (d.trace) *d.trace = std::move(trace->places);
  if (d.at_results) d.at_results(boot);
  return DigRecording::Load();
}

std::optional<DigRecording> PlayOneDig(uint64_t seed, uint32_t script_seed,
                                       const std::function<void(HomeBoot&)>& at_results = {},
                                       const std::function<void()>& before_dig = {}) {
  DigScript d{.seed = seed, .script_seed = script_seed, .at_results = at_results};
  if (before_dig) d.before_dig = [before_dig](HomeBoot&) { before_dig(); };
  return PlayOneDig(d);
}

// The recording played back in a fresh boot on another seed, frame by frame.
std::unique_ptr<ReplayDriver> PlayBack(HomeBoot& boot, const DigRecording& rec,
                                       std::vector<FrameMark>* trace = nullptr) {
  for (const auto& [key, value] : rec.profile) boot.h().prefs().SetString(key, value);
  if (!boot.BootToTitle()) return nullptr;
  std::optional<DigTrace> tracing;
  if (trace) tracing.emplace(boot.h().world());
  auto driver = std::make_unique<ReplayDriver>(boot.h().world(), rec, stdout);
  engine::Input::SetLive(false);
  for (int i = 0; i < 60 * 60 * 10 && !driver->done(); ++i) boot.h().world().Step(driver->NextStep());
  engine::Input::SetLive(true);
  if (trace) *trace = std::move(tracing->places);
  return driver;
}

// Plays the dig, then plays its recording back in a fresh boot of the same ads mode on another
// seed (its clock `later` seconds on): the playback must end as recorded and move the driller the
// same way every frame. after_playback looks at the playback's game before it goes.
void ExpectSamePlayback(DigScript d, DigRecording* out = nullptr, const std::function<void()>& after_playback = {},
                        double later = 0) {
  std::vector<FrameMark> played, replayed;
  d.trace = &played;
  const auto rec = PlayOneDig(d);
  ASSERT_TRUE(rec) << "the dig was not recorded";
  if (out) *out = *rec;
  HomeBoot boot(HomeBoot::Options{
      .ads = d.ads, .seed = d.seed * 1000 + 17, .clock_start = support::Harness::Options{}.clock_start + later});
  auto driver = PlayBack(boot, *rec, &replayed);
  ASSERT_TRUE(driver && driver->done());
  EXPECT_TRUE(driver->passed()) << driver->failure();
  ASSERT_GT(played.size(), 60u);
  ASSERT_EQ(replayed.size(), played.size());
  for (size_t i = 0; i < played.size(); ++i)
    ASSERT_TRUE(replayed[i] == played[i]) << "the dig went otherwise at dig frame " << i;
  if (after_playback) after_playback();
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
    EXPECT_EQ(Pebblekit::UICenter::GetPanel<GamePanel>()->temp_coin_count, rec->haul);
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

TEST(DigReplayTest, ACashPrizeWonOnTheWheelPlaysBackFrameForFrame) {
  int32_t bottom = 0;
  DigScript d{.seed = 4, .script_seed = 7};
  d.before_dig = [&bottom](HomeBoot&) {
    PD::OpenDollar();
    // Enough wheel wins since the last cash prize that this dig's wheel lands on the cash; a
    // playback that starts the count again from 0 spins the wheel otherwise.
    PD::non_dollar_count = bottom = PD::dollar_bottom;
  };
  // The cash prize starts the count again.
  int32_t count_after = -1, replayed_after = -1;
  d.at_results = [&count_after](HomeBoot&) { count_after = PD::non_dollar_count; };
  DigRecording rec;
  ExpectSamePlayback(d, &rec, [&replayed_after] { replayed_after = PD::non_dollar_count; });
  ASSERT_GT(bottom, 0) << "the cash event did not open";
  EXPECT_EQ(rec.runtime.at("non_dollar_count"), bottom);
  EXPECT_EQ(rec.runtime.at("isDollar"), 1);
  EXPECT_EQ(count_after, 0);
  EXPECT_EQ(replayed_after, 0);
}

// Closes the host ad on screen directly, as the automatic digs do (no input of its own): a page
// after a few frames, a video once it has been watched.
bool CloseHostAd(int& frames_up) {
  AdsOverlay* ad = AdsOverlay::Current();
  if (ad == nullptr) return false;
  if (++frames_up > 20 && (ad->kind == AdsOverlay::Kind::PAGE || ad->watched)) {
    ad->Close();
    frames_up = 0;
  }
  return false;
}

TEST(DigReplayTest, ADigAfterAnInterstitialPlaysBackFrameForFrame) {
  // The count of digs since the last interstitial makes this start ask for one; whether it
  // shows is a draw, so look for a seed that shows it (the draw itself must replay either way).
  for (const auto mode : {AdsNetwork::Mode::FILL, AdsNetwork::Mode::INTERACTIVE}) {
    SCOPED_TRACE(AdsNetwork::ModeName(mode));
    bool shown = false;
    for (uint64_t seed = 1; seed <= 8 && !shown; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      int frames_up = 0;
      DigScript d{.seed = seed, .script_seed = 9, .ads = mode};
      d.before_dig = [](HomeBoot& boot) { boot.home()->ad_game_count = StartPanel::kStartsPerPage; };
      d.each_frame = [&frames_up](HomeBoot&) { return CloseHostAd(frames_up); };
      d.at_results = [&shown](HomeBoot& boot) { shown = boot.home()->ad_game_count == 0; };
      DigRecording rec;
      int32_t replayed_count = -1;
      ExpectSamePlayback(d, &rec, [&replayed_count] {
        replayed_count = Pebblekit::UICenter::GetPanel<StartPanel>()->ad_game_count;
      });
      EXPECT_EQ(rec.runtime.at("ad_game_count"), StartPanel::kStartsPerPage);
      EXPECT_EQ(replayed_count, shown ? 0 : StartPanel::kStartsPerPage + 1);
      EXPECT_EQ(rec.ads_mode, AdsNetwork::ModeName(mode));
      if (shown && mode == AdsNetwork::Mode::INTERACTIVE) EXPECT_EQ(rec.ads.size(), 1u);
    }
    EXPECT_TRUE(shown) << "no seed showed an interstitial";
  }
}

TEST(DigReplayTest, ARevivePaidWithAVideoPlaysBackFrameForFrame) {
  bool revived = false;
  for (uint64_t seed = 1; seed <= 8 && !revived; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    int frames_up = 0;
    bool asked = false;
    DigScript d{.seed = seed, .script_seed = 5, .ads = AdsNetwork::Mode::INTERACTIVE};
    // A line long enough to be offered a revive when the oil runs out.
    d.before_dig = [](HomeBoot&) {
      while (PD::fish_line_length_level < 5) PD::UpgradeLineLength();
    };
    d.each_frame = [&](HomeBoot& boot) {
      GamePanel* p = Pebblekit::UICenter::GetPanel<GamePanel>();
      if (!asked && p && Shown(p->revive_close)) {
        asked = true;
        boot.TapNode(p->revive_bg->Find("btn_revive"));
        return true;
      }
      return CloseHostAd(frames_up);
    };
    d.at_results = [&revived](HomeBoot&) { revived = LifetimeStats::revives > 0; };
    DigRecording rec;
    ExpectSamePlayback(d, &rec);
    if (revived) {
      ASSERT_EQ(rec.ads.size(), 1u);
      EXPECT_TRUE(rec.ads[0].video);
      EXPECT_TRUE(rec.ads[0].watched);
    }
  }
  EXPECT_TRUE(revived) << "no seed offered a revive";
}

TEST(DigReplayTest, AnAutomaticDigPaidWithAVideoJustBeforePlaysBackFrameForFrame) {
  DigScript d{.seed = 2, .script_seed = 3, .ads = AdsNetwork::Mode::INTERACTIVE};
  d.before_dig = [](HomeBoot&) { PD::SetAutoCount(-PD::auto_count); };
  // No automatic digs left: the button asks for a video, watched to the end and closed; its
  // reward starts the dig on the next press, some hundred frames after the first.
  d.start = [](HomeBoot& boot) {
    StartPanel* home = boot.home();
    boot.TapNode(home->btn_auto->node());
    ASSERT_TRUE(boot.StepUntil([] { return AdsOverlay::Current() && AdsOverlay::Current()->watched; }, 60 * 10));
    AdsOverlay::Current()->Close();
    ASSERT_TRUE(boot.StepUntil([home] { return PD::auto_count > 0 && home->isClick; }, 60 * 3));
    boot.TapNode(home->btn_auto->node());
    boot.StepUntil([] { return DigRecorder::recording(); }, 60);
  };
  DigRecording rec;
  ExpectSamePlayback(d, &rec);
  ASSERT_FALSE(rec.ads.empty());
  EXPECT_TRUE(rec.ads[0].video && rec.ads[0].watched);
  EXPECT_GT(rec.FrameCount(), 300) << "the recording does not reach back to the video's request";
}

bool ChestUp() {
  auto* ui = Pebblekit::UICenter::instance;
  engine::Node* chest = ui ? ui->node()->Find("TreasureChestPanel") : nullptr;
  auto* base = chest ? chest->GetComponent<Pebblekit::PanelBase>() : nullptr;
  return ui->IsCurrent("TreasureChestPanel") && base && base->isClick;
}

bool HomeIdle(HomeBoot& boot) {
  StartPanel* home = boot.home();
  return Pebblekit::UICenter::instance->IsCurrent("StartPanel") && home->isClick && !Shown(home->mark);
}

// The player declines the offline chest the home screen opens on its first showing (the award
// stays waiting), and digs: a playback shows the same home screen, the chest declined, before
// the dig; also when the chest is still closing where the recording starts, and when the
// playback runs hours later (the award waiting then is the one the player had, not more).
TEST(DigReplayTest, ADigUnderAWaitingOfflineChestPlaysBackFrameForFrame) {
  struct Case {
    const char* what;
    int32_t award;
    // The dig's tap follows the chest's close within the frames a recording keeps.
    bool quick;
    double later;
  } cases[] = {
      {"chest declined, then a dig", 7200, false, 0},
      {"chest declined just before the dig", 7200, true, 0},
      {"chest declined, played back 3 hours later", 7200, false, 3 * 3600},
      {"no award waiting, played back 3 hours later", 0, false, 3 * 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DigScript d{.seed = 5, .script_seed = 2};
    d.before_home = [&c](HomeBoot&) {
      PD::logout_award_time = c.award;
      PD::SaveData(ProfileKeys::logout_award_time.key, c.award);
    };
    auto decline = [](HomeBoot& boot) {
      ASSERT_TRUE(boot.StepUntil(ChestUp, 60 * 3)) << "the home screen opened no chest";
      boot.h().StepSeconds(0.5f);  // grown in
      boot.TapNode(Pebblekit::UICenter::instance->node()->Find("TreasureChestPanel/bg/btn_close"));
      ASSERT_TRUE(boot.StepUntil([&boot] { return HomeIdle(boot); }, 60 * 3));
    };
    if (c.award > 0 && !c.quick) d.before_dig = decline;
    if (c.quick)
      d.start = [decline](HomeBoot& boot) {
        decline(boot);
        boot.Tap({engine::Canvas::kWidth * 0.5f, engine::Input::canvasHeight() * 0.5f + 100});
      };
    int32_t award_after = -1, replayed_award_after = -1;
    bool chest_button = false, replayed_chest_button = true;
    d.at_results = [&](HomeBoot& boot) {
      award_after = PD::logout_award_time;
      chest_button = boot.home()->btn_treasure_chest->node()->activeSelf();
    };
    DigRecording rec;
    ExpectSamePlayback(
        d, &rec,
        [&] {
          replayed_award_after = PD::logout_award_time;
          replayed_chest_button = Pebblekit::UICenter::GetPanel<StartPanel>()->btn_treasure_chest->node()->activeSelf();
        },
        c.later);
    // The award still waits after the dig, in the playback as in the play, and so does its button.
    EXPECT_EQ(award_after, c.award);
    EXPECT_EQ(replayed_award_after, c.award);
    EXPECT_EQ(chest_button, c.award > StartPanel::kOfflineChestSeconds);
    EXPECT_EQ(replayed_chest_button, chest_button);
    EXPECT_EQ(rec.before.offline_award, c.award);
    EXPECT_EQ(rec.before.top, c.quick ? "TreasureChestPanel" : "StartPanel");
    EXPECT_EQ(rec.before.closed, c.award > 0 && !c.quick ? std::vector<std::string>{"TreasureChestPanel"}
                                                         : std::vector<std::string>{});
    if (&c != &cases[0]) continue;

    // A recording that does not say what was on screen closes what the home screen opens.
    auto j = nlohmann::json::parse(rec.ToJson());
    j.erase("before");
    j["version"] = 2;
    const auto old = DigRecording::FromJson(j.dump());
    ASSERT_TRUE(old);
    {
      HomeBoot boot(HomeBoot::Options{.seed = 77});
      auto driver = PlayBack(boot, *old);
      ASSERT_TRUE(driver && driver->done());
      EXPECT_TRUE(driver->passed()) << driver->failure();
    }
    // One that says the player never closed the chest meets another home screen, and says so.
    DigRecording never = rec;
    never.before.closed.clear();
    HomeBoot boot(HomeBoot::Options{.seed = 78});
    auto driver = PlayBack(boot, never);
    ASSERT_TRUE(driver && driver->done());
    EXPECT_FALSE(driver->passed());
    EXPECT_NE(driver->failure().find("opened TreasureChestPanel"), std::string::npos) << driver->failure();
  }
}

TEST(DigReplayTest, ARecordingFromBeforeRunTimeValuesStillPlays) {
  const auto rec = PlayOneDig(3, 11);
  ASSERT_TRUE(rec);
  auto j = nlohmann::json::parse(rec->ToJson());
  for (const char* key : {"version", "runtime", "ads_mode", "ads"}) j.erase(key);
  const auto old = DigRecording::FromJson(j.dump());
  ASSERT_TRUE(old);
  EXPECT_EQ(old->version, 1);
  EXPECT_TRUE(old->runtime.empty());
  HomeBoot boot(HomeBoot::Options{.seed = 99});
  auto driver = PlayBack(boot, *old);
  ASSERT_TRUE(driver && driver->done());
  EXPECT_TRUE(driver->passed()) << driver->failure();
}

TEST(DigReplayTest, WatchAgainHandsTheSavedDigToAWindowOfItsOwn) {
  bool shown = true;
  auto look = [&shown](HomeBoot&) {
    shown = Shown(Pebblekit::UICenter::GetPanel<GamePanel>()->btn_watch_again->node());
  };
  // Without a way to play it in a window of its own (tests, a playback itself) there is no button.
  ASSERT_TRUE(PlayOneDig(5, 3, look));
  EXPECT_FALSE(shown);

  struct Launcher : ReplayLauncher {
    std::optional<DigRecording> launched;
    bool Launch(const DigRecording& r) override {
      launched = r;
      return true;
    }
  } launcher;
  auto tap = [](HomeBoot& boot) {
    GamePanel* p = Pebblekit::UICenter::GetPanel<GamePanel>();
    ASSERT_TRUE(boot.StepUntil([p] { return !p->results_running() && p->isClick; }, 60 * 20));
    ASSERT_TRUE(Shown(p->btn_watch_again->node()));
    boot.TapNode(p->btn_watch_again->node());
    boot.h().StepSeconds(0.3f);
  };
  auto can_launch = [&launcher] { ReplayLauncher::Wire(&launcher); };
  const auto rec = PlayOneDig(6, 4, tap, can_launch);
  ReplayLauncher::Wire(nullptr);
  ASSERT_TRUE(rec);
  ASSERT_TRUE(launcher.launched);
  EXPECT_EQ(launcher.launched->ToJson(), rec->ToJson());
}

TEST(DigRecordingTest, ReadsBackWhatItWroteAndRefusesBrokenText) {
  DigRecording r;
  r.ground_random = "1 2 3";
  r.start_random = "4 5 6";
  r.start_clock = 1767225600.5;
  r.profile = {{ProfileKeys::coin.key, "abc=="}};
  for (float dt : {1 / 60.f, 1 / 60.f, 1 / 30.f, 1 / 60.f}) r.AddStep(dt);
  r.events = {{0, {4, 0, 0, 0, {540, 900}}}, {3, {7, 0, 0, SDLK_DOWN, {}}}};
  r.depth = 40;
  r.normal = {1001, 1002};
  r.rare = {10003};
  r.haul = 77;
  r.runtime = {{"ad_game_count", 5}, {"non_dollar_count", 3}};
  r.ads_mode = "interactive";
  r.ads = {{2, true, true}, {3, false, false}};
  r.before = {"TreasureChestPanel", {"NewFishPanel", "TreasureChestPanel"}, 7200};
  ASSERT_EQ(r.steps.size(), 3u);
  EXPECT_EQ(r.FrameCount(), 4);
  EXPECT_FLOAT_EQ(r.StepAt(2), 1 / 30.f);
  EXPECT_FLOAT_EQ(r.StepAt(3), 1 / 60.f);
  EXPECT_EQ(r.StepAt(4), 0.f);
  const auto back = DigRecording::FromJson(r.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToJson(), r.ToJson());
  EXPECT_EQ(back->events[1].event, r.events[1].event);
  EXPECT_EQ(back->version, DigRecording::kVersion);
  EXPECT_EQ(back->runtime, r.runtime);
  ASSERT_EQ(back->ads.size(), 2u);
  EXPECT_TRUE(back->ads[0].video && back->ads[0].watched);
  EXPECT_FALSE(back->ads[1].video || back->ads[1].watched);
  EXPECT_EQ(back->before.top, "TreasureChestPanel");
  EXPECT_EQ(back->before.closed, r.before.closed);
  EXPECT_EQ(back->before.offline_award, 7200);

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
      with("\"version\":3", "\"version\":4"),      // made by a newer game
      with("[3,0,0]", "[4,0,0]"),                  // an ad answered past the last frame
      with("[3,0,0]", "[3,0]"),                    // an ad's answer cut short
      with("\"ad_game_count\":5", "\"ad_game_count\":\"five\""),
      with("\"offline_award\":7200", "\"offline_award\":-5"),
      with("\"closed\":[", "\"closed\":[7,"),
      with(",\"top\":\"TreasureChestPanel\"", ""),  // what was on top left out
  };
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(DigRecording::FromJson(text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
