#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"
#include "support/HomeBoot.h"

namespace {

using PD = PlayerDataManager;
using Pebblekit::UICenter;

// A player who taps, drags and presses keys at random frames, from the title on, through
// every screen the taps happen to reach. Its own generator, apart from the game's, so the
// same seed replays the same session.
class Monkey {
 public:
  explicit Monkey(uint64_t seed) : rng_(seed) {}

  // This frame's input, queued before the frame runs.
  void Act(engine::World& world) {
    if (drag_left_ > 0) {
      drag_at_ = drag_at_ + drag_step_;
      engine::Input::InjectTouch(0, --drag_left_ == 0 ? engine::TouchPhase::ENDED : engine::TouchPhase::MOVED, drag_at_);
    } else if (tap_left_ > 0 && --tap_left_ == 0) {
      engine::Input::InjectPointer(false, tap_at_);
    } else if (tap_left_ == 0) {
      const int r = Roll(1000);
      if (r < 160) StartTap(world);
      else if (r < 180) StartDrag();
    }
    for (auto it = keys_.begin(); it != keys_.end();) {
      if (--it->second > 0) {
        ++it;
        continue;
      }
      engine::Input::InjectKey(it->first, false);
      it = keys_.erase(it);
    }
    if (Roll(1000) < 12) {
      static constexpr int kKeys[] = {SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_s, SDLK_a, SDLK_d, SDLK_ESCAPE, SDLK_p};
      const int key = kKeys[Roll(static_cast<int>(std::size(kKeys)))];
      if (keys_.count(key) == 0) {
        engine::Input::InjectKey(key, true);
        // Escape and pause are pressed briefly; the arrows are held like a player steering.
        keys_[key] = (key == SDLK_ESCAPE || key == SDLK_p) ? 2 : 1 + Roll(240);
      }
    }
  }

 private:
  int Roll(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }

  // Mostly on a button that would take the tap, else anywhere on the canvas.
  void StartTap(engine::World& world) {
    std::vector<engine::Node*> buttons;
    for (const auto& root : world.roots()) Collect(root.get(), buttons);
    if (!buttons.empty() && Roll(100) < 70) {
      tap_at_ = support::HomeBoot::CentreOf(buttons[Roll(static_cast<int>(buttons.size()))]);
    } else {
      tap_at_ = {static_cast<float>(Roll(1080)), static_cast<float>(Roll(static_cast<int>(engine::Input::canvasHeight())))};
    }
    engine::Input::InjectPointer(true, tap_at_);
    tap_left_ = 1 + Roll(4);
  }

  void StartDrag() {
    drag_at_ = {static_cast<float>(200 + Roll(680)), static_cast<float>(300 + Roll(1200))};
    drag_left_ = 4 + Roll(16);
    const float length = static_cast<float>(60 + Roll(500));
    static const engine::Vec2 kDirs[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
    const engine::Vec2 d = kDirs[Roll(static_cast<int>(std::size(kDirs)))];
    drag_step_ = {d.x * length / drag_left_, d.y * length / drag_left_};
    engine::Input::InjectTouch(0, engine::TouchPhase::BEGAN, drag_at_);
  }

  static void Collect(engine::Node* n, std::vector<engine::Node*>& out) {
    if (!n->activeInHierarchy()) return;
    if (auto* b = n->GetComponent<engine::Button>(); b && b->IsInteractable()) out.push_back(n);
    for (int i = 0; i < n->ChildCount(); ++i) Collect(n->GetChild(i), out);
  }

  std::mt19937_64 rng_;
  int tap_left_ = 0;
  engine::Vec2 tap_at_;
  int drag_left_ = 0;
  engine::Vec2 drag_at_, drag_step_;
  std::map<int, int> keys_;
};

// What must hold after every frame, whatever was tapped. The first frame each rule breaks is
// kept with what was seen, so one run reports every distinct fault it ran into.
class Invariants {
 public:
  static constexpr int kGateFrames = 60 * 8;

  void Check(int frame) {
    frame_ = frame;
    UICenter* ui = UICenter::instance;
    GameManager* gm = GameManager::instance;
    if (ui == nullptr || gm == nullptr) return;
    const bool on_dig = gm->isOnDig;
    const std::string current = ui->current_panel.value_or("");
    screens_.insert(current);
    Pebblekit::PanelBase* panel = nullptr;
    if (auto* ref = ui->panel_dict.TryGet(current)) panel = ref->get();
    if (panel == nullptr || !panel->node()->activeInHierarchy())
      Fail("one current panel", "current \"" + current + "\" is not a shown panel");
    if (on_dig && current != "GamePanel") Fail("dig flag matches the screen", "a dig runs under \"" + current + "\"");

    CheckMoney(on_dig, current);
    CheckAlbum();
    CheckDriller(on_dig);
    CheckCollects(on_dig);
    CheckGate(panel, on_dig);
    if (engine::Log::CountErrors() > 0) {
      for (const auto& line : engine::Log::Captured())
        if (line.level == engine::Log::Level::ERROR) Fail("no error line", line.text);
    }
    was_on_dig_ = on_dig;
  }

  const std::map<std::string, std::string>& failures() const { return failures_; }
  int digs() const { return digs_; }
  const std::set<std::string>& screens() const { return screens_; }
  std::string Report(uint64_t seed) const {
    std::ostringstream s;
    for (const auto& [rule, what] : failures_) s << "seed " << seed << ": " << rule << ": " << what << "\n";
    return s.str();
  }

 private:
  void Fail(const std::string& rule, const std::string& what) {
    failures_.try_emplace(rule, "frame " + std::to_string(frame_) + ": " + what);
  }

  // Prices are paid on the home screen and its screens; a dig and its results only credit.
  void CheckMoney(bool on_dig, const std::string& current) {
    if (PD::coin < 0) Fail("coins never below 0", std::to_string(PD::coin));
    if (PD::current_dollar < 0) Fail("cash never below 0", std::to_string(PD::current_dollar));
    const bool dig_screen = on_dig || current == "GamePanel";
    if (seen_ && dig_screen && PD::coin < coin_)
      Fail("coins change only by a credit or a price",
           std::to_string(coin_) + " -> " + std::to_string(PD::coin) + " on the in-game screen");
    if (seen_ && dig_screen && PD::current_dollar < dollar_)
      Fail("cash changes only by a credit or a price", std::to_string(dollar_) + " -> " + std::to_string(PD::current_dollar));
    coin_ = PD::coin;
    dollar_ = PD::current_dollar;
  }

  void CheckAlbum() {
    for (auto* list : {&PD::normal_item_picture, &PD::rare_item_picture}) {
      std::vector<uint8_t>& before = list == &PD::normal_item_picture ? normal_ : rare_;
      for (size_t i = 0; i < list->size() && i < before.size(); ++i)
        if ((*list)[i] < before[i])
          Fail("no album entry moves backwards", "entry " + std::to_string(i) + ": " + std::to_string(before[i]) +
                                                      " -> " + std::to_string((*list)[i]));
      before = *list;
    }
    // The session starts with an empty album, so the new count is the entries found and not yet collected.
    int found = 0;
    for (auto* list : {&PD::normal_item_picture, &PD::rare_item_picture})
      for (uint8_t v : *list) found += v == 1;
    if (PD::new_fish_count != found)
      Fail("no counter wraps (new count)", "new count " + std::to_string(PD::new_fish_count) + " with " + std::to_string(found) +
                                   " entries found and not collected");
  }

  // Oil counts down to 0 and no further, room to one over at most (a blast takes the last room,
  // then the step's own find is collected too); the driller stands still outside a dig.
  void CheckDriller(bool on_dig) {
    PlayerManager* pm = PlayerManager::instance;
    if (pm == nullptr) return;
    if (pm->CURRENT_OIL < 0) Fail("no counter wraps (oil)", "oil " + std::to_string(pm->CURRENT_OIL));
    if (pm->CURRENT_WEIGHT < -1)
      Fail("no counter wraps (cargo)", "cargo " + std::to_string(pm->GAME_WEIGHT - pm->CURRENT_WEIGHT) + "/" +
                                   std::to_string(pm->GAME_WEIGHT));
    const Pebblekit::Coordinates at = pm->player_pos;
    // A dig ends when a step leaves no oil or no room, and not otherwise.
    if (was_on_dig_ && !on_dig && pm->CURRENT_OIL > 0 && pm->CURRENT_WEIGHT > 0 && !pm->isAuto)
      Fail("a dig ends out of oil or room", "ended with oil " + std::to_string(pm->CURRENT_OIL) + " and room " +
                                                std::to_string(pm->CURRENT_WEIGHT));
    const bool home_cell = at.x == 0 && at.y == 0;
    if (seen_ && !on_dig && !was_on_dig_ && !home_cell && (at.x != pos_.x || at.y != pos_.y))
      Fail("the driller moves only in a dig", "stepped to " + std::to_string(at.x) + "," + std::to_string(at.y));
    pos_ = at;
    seen_ = true;
  }

  // One collect per dig: the coin-multiple cycle advances once between two dig starts.
  void CheckCollects(bool on_dig) {
    if (on_dig && !was_on_dig_) {
      ++digs_;
      advances_ = 0;
    }
    if (PD::level_coin_mutiple_progress != progress_) {
      if (!on_dig && ++advances_ > 1)
        Fail("one collect per dig", "the multiple cycle advanced " + std::to_string(advances_) + " times");
      progress_ = PD::level_coin_mutiple_progress;
    }
  }

  // The shown panel takes taps again within a few seconds, save while a dig or its count-up runs.
  void CheckGate(Pebblekit::PanelBase* panel, bool on_dig) {
    const GamePanel* game = UICenter::GetPanel<GamePanel>();
    const bool busy = on_dig || (game && game->results_running());
    if (panel == nullptr || panel->isClick || busy || panel != gate_panel_) {
      shut_frames_ = 0;
      gate_panel_ = panel;
      return;
    }
    if (++shut_frames_ == kGateFrames)
      Fail("every shown panel's gate reopens", panel->node()->name() + " shut for " + std::to_string(kGateFrames) + " frames");
  }

  int frame_ = 0;
  bool seen_ = false;
  bool was_on_dig_ = false;
  int64_t coin_ = 0;
  float dollar_ = 0;
  std::vector<uint8_t> normal_, rare_;
  Pebblekit::Coordinates pos_;
  int32_t progress_ = 0;
  int advances_ = 0;
  int digs_ = 0;
  Pebblekit::PanelBase* gate_panel_ = nullptr;
  int shut_frames_ = 0;
  std::map<std::string, std::string> failures_;
  std::set<std::string> screens_;
};

// A profile to start the session from: a first start (the tutorial), or a seasoned player
// with coins, boosters, an offline chest waiting and the cash event on, driving the first
// robot or the one whose drill blasts a neighbouring tile.
enum class Start { FIRST, SEASONED, BLASTER };

struct MonkeyCase {
  uint64_t seed;
  Start start;
  AdsNetwork::Mode ads;
};

void Season(Start start) {
  if (start == Start::FIRST) return;
  PD::teach_process = 10;
  PD::coin = 200000;
  PD::item_golden_drill_count = 60;
  // From this line length on a dig offers the revive.
  for (int i = 0; i < 5; ++i) PD::UpgradeLineLength();
  PD::item_oil_up_count = 3;
  PD::item_weight_up_count = 3;
  PD::logout_award_time = 7200;
  PD::OpenDollar();
  PD::current_dollar = 2.9f;
  if (start == Start::BLASTER) {
    PD::boom_robot_count = 10;
    PD::has_boom_robot = true;
    PD::current_selsetor_role = 3;
  }
}

// Twenty minutes of play: enough for every seed to reach the screens checked below, a couple
// of seconds in the release build and well under a minute under the sanitizers.
constexpr int kFrames = 60 * 60 * 20;

class MonkeyTest : public ::testing::TestWithParam<MonkeyCase> {};

TEST_P(MonkeyTest, RandomTapsDragsAndKeysKeepEveryRule) {
  const MonkeyCase c = GetParam();
  support::HomeBoot boot({.ads = c.ads, .seed = c.seed});
  ASSERT_TRUE(boot.BootToTitle());
  Season(c.start);
  engine::Log::ClearCaptured();
  Monkey monkey(c.seed);
  Invariants rules;
  for (int frame = 0; frame < kFrames; ++frame) {
    monkey.Act(boot.h().world());
    support::SettleBackgroundLoad(boot.h().world());
    boot.h().Step();
    rules.Check(frame);
  }
  EXPECT_TRUE(rules.failures().empty()) << rules.Report(c.seed);
  std::string seen;
  for (const std::string& s : rules.screens()) seen += " " + s;
  std::printf("monkey seed %llu: %d frames, %d digs, screens:%s\n", static_cast<unsigned long long>(c.seed), kFrames,
              rules.digs(), seen.c_str());
  // A session stuck on one screen would keep every rule trivially.
  EXPECT_GE(rules.digs(), 3);
  for (const char* screen : {"StartPanel", "GamePanel", "CollectionPanel", "TurntablePanel", "ShopPanel"})
    EXPECT_TRUE(rules.screens().count(screen)) << screen << " never reached";
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest,
                         ::testing::Values(MonkeyCase{11, Start::FIRST, AdsNetwork::Mode::FILL},
                                           MonkeyCase{20, Start::SEASONED, AdsNetwork::Mode::FILL},
                                           MonkeyCase{13, Start::SEASONED, AdsNetwork::Mode::NO_FILL},
                                           MonkeyCase{14, Start::SEASONED, AdsNetwork::Mode::FILL},
                                           MonkeyCase{15, Start::FIRST, AdsNetwork::Mode::NO_FILL},
                                           MonkeyCase{16, Start::SEASONED, AdsNetwork::Mode::FILL},
                                           MonkeyCase{17, Start::BLASTER, AdsNetwork::Mode::FILL},
                                           MonkeyCase{18, Start::BLASTER, AdsNetwork::Mode::NO_FILL},
                                           MonkeyCase{19, Start::BLASTER, AdsNetwork::Mode::FILL}),
                         [](const auto& info) { return "seed" + std::to_string(info.param.seed); });

}  // namespace
