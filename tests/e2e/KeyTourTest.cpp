// The layout tour played with the keys alone, and again with a gamepad: from a fresh start
// each screen is reached by key presses (a few come up by themselves, as the game shows them),
// every button the keys can reach there is pressed once, and the keys get back home after.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "shell/KeyControls.h"
#include "shell/Gamepad.h"
#include "shell/SaveNotice.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "framework/PanelBase.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "platform/AdsOverlay.h"
#include "screens/CollectionPanel.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"
#include "screens/TurntablePanel.h"
#include "support/ScreenTour.h"
#include "support/VirtualPad.h"

namespace {

using Pebblekit::UICenter;
using support::OverlayBoot;
using support::ScreenVisit;

enum class Via { KEYBOARD, GAMEPAD };

// The player's hands: keys as a window delivers them, or the buttons of SDL's virtual pad.
class Hands {
 public:
  Hands(OverlayBoot& s, Via via) : s_(s), via_(via) {
    if (via_ != Via::GAMEPAD) return;
    device_ = support::AttachVirtualPad();
    Step(2);
    pad_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
  }
  ~Hands() {
    if (device_ < 0) return;
    engine::Gamepad::CloseAll();
    SDL_JoystickDetachVirtual(device_);
  }
  bool ready() const { return via_ == Via::KEYBOARD || pad_ != nullptr; }
  bool HasKey(int key) const { return via_ == Via::KEYBOARD || PadButton(key) != SDL_CONTROLLER_BUTTON_INVALID; }

  void Hold(int key, bool down) {
    if (via_ == Via::KEYBOARD) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = key;
      engine::Input::HandleSdlEvent(e);
    } else {
      SDL_JoystickSetVirtualButton(pad_, PadButton(key), down ? 1 : 0);
    }
  }
  // Down one frame, up the next, then frames for the tap it makes to land.
  void Press(int key) {
    Hold(key, true);
    Step();
    Hold(key, false);
    Step(3);
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      if (via_ == Via::GAMEPAD) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
          engine::Input::HandleSdlEvent(e);
          engine::Gamepad::HandleSdlEvent(e);
        }
      }
      s_.Step();
    }
  }

 private:
  static SDL_GameControllerButton PadButton(int key) {
    switch (key) {
      case SDLK_LEFT: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
      case SDLK_RIGHT: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
      case SDLK_UP: return SDL_CONTROLLER_BUTTON_DPAD_UP;
      case SDLK_DOWN: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
      case SDLK_RETURN: return SDL_CONTROLLER_BUTTON_A;
      case SDLK_ESCAPE: return SDL_CONTROLLER_BUTTON_B;
      case SDLK_p: return SDL_CONTROLLER_BUTTON_START;
      default: return SDL_CONTROLLER_BUTTON_INVALID;
    }
  }

  OverlayBoot& s_;
  Via via_;
  int device_ = -1;
  SDL_Joystick* pad_ = nullptr;
};

// Names a target across boots: its node's path from its root.
std::string PathOf(const engine::Node* n) {
  std::string path = n->name();
  for (const engine::Node* p = n->parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// One run: a fresh game, the visit's profile, the key controls and a pair of hands.
class KeyRun {
 public:
  KeyRun(const ScreenVisit& visit, Via via) : visit_(visit) {
    support::HomeBoot::Options o = visit.options;
    s_ = std::make_unique<OverlayBoot>(o);
    controls_ = std::make_unique<KeyControls>(s_->h().world());
    hands_ = std::make_unique<Hands>(*s_, via);
  }
  ~KeyRun() {
    hands_.reset();
    controls_.reset();
  }
  OverlayBoot& s() { return *s_; }
  Hands& hands() { return *hands_; }
  KeyControls& controls() { return *controls_; }

  bool Until(const std::function<bool()>& pred, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (pred()) return true;
      support::SettleBackgroundLoad(s_->h().world());
      hands_->Step();
    }
    return pred();
  }
  void Seconds(float sec) { hands_->Step(int(sec * 60)); }

  // A panel is settled once it is current, the switch's cover is gone and its gate is open.
  bool Settled(const std::string& panel, int frames = 60 * 6) {
    const bool up = Until(
        [this, &panel] {
          UICenter* ui = UICenter::instance;
          if (ui == nullptr || !ui->IsCurrent(panel) || (ui->mask && ui->mask->activeSelf())) return false;
          engine::Node* n = s_->Find(panel, "");
          auto* p = n ? n->GetComponent<Pebblekit::PanelBase>() : nullptr;
          return p && p->isClick;
        },
        frames);
    Seconds(0.6f);
    return up;
  }

  // The arrows to the target by the controls' own rule, then Enter.
  bool Focus(const std::string& path) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const auto& targets = controls_->targets();
      if (controls_->focused() && PathOf(controls_->focused()) == path) return true;
      std::vector<engine::Vec2> centres;
      std::optional<size_t> to, from;
      for (size_t i = 0; i < targets.size(); ++i) {
        centres.push_back(FocusTargets::CentreOf(targets[i].node.get()));
        if (PathOf(targets[i].node.get()) == path) to = i;
        if (targets[i].node.get() == controls_->focused()) from = i;
      }
      if (!to || !from) {
        Seconds(0.2f);
        continue;
      }
      const std::vector<int> keys = Route(centres, *from, *to);
      if (keys.empty()) return false;  // no way there by the arrows
      for (int k : keys) hands_->Press(k);
    }
    return controls_->focused() && PathOf(controls_->focused()) == path;
  }
  bool Go(const std::string& panel, const std::string& below) {
    engine::Node* n = s_->Find(panel, below);
    if (!OverlayBoot::Shown(n) || !Focus(PathOf(n))) return false;
    hands_->Press(SDLK_RETURN);
    return true;
  }

  bool Home() { return s_->boot().BootToTitle() && Title() && Settled("StartPanel"); }
  bool Title() {
    if (visit_.prepare) visit_.prepare();
    Seconds(0.5f);
    hands_->Press(SDLK_RETURN);
    return Until([] { return UICenter::instance->IsCurrent("StartPanel"); }, 60 * 6);
  }
  bool FromHome(const std::string& control, const std::string& panel) {
    return Home() && Go("StartPanel", control) && Settled(panel);
  }
  bool Digging() {
    return Home() && (hands_->Press(SDLK_RETURN), true) &&
           Until([] { return GameManager::instance && GameManager::instance->isOnDig; }, 60 * 8);
  }
  // Down until the dig stops for the revive offer or ends.
  bool DigToTheEnd() {
    hands_->Hold(SDLK_DOWN, true);
    const bool stopped = Until(
        [] {
          return !GameManager::instance->isOnDig || OverlayBoot::Shown(UICenter::GetPanel<GamePanel>()->revive_panel);
        },
        60 * 300);
    hands_->Hold(SDLK_DOWN, false);
    hands_->Step(2);
    return stopped;
  }
  bool Results() {
    if (!Digging() || !DigToTheEnd()) return false;
    // The revive offer declined, a box left: Esc on each pop-up before the results.
    for (int i = 0; i < 10 && !UICenter::GetPanel<GamePanel>()->results_running() && !Shown("GamePanel", "Get"); ++i) {
      if (!controls_->targets().empty()) hands_->Press(SDLK_ESCAPE);
      Seconds(1.f);
    }
    GamePanel* p = UICenter::GetPanel<GamePanel>();
    const bool ok = Until([p] { return !p->results_running() && p->isClick && Shown("GamePanel", "Get/btn_get"); }, 60 * 30);
    return ok && (Seconds(0.5f), true);
  }
  static bool Shown(const std::string& panel, const std::string& path) {
    UICenter* ui = UICenter::instance;
    engine::Node* p = ui ? ui->node()->Find(panel) : nullptr;
    return p && OverlayBoot::Shown(p->Find(path));
  }

  // Keys until the home screen is back and takes taps: whatever the screen, Esc first, Enter
  // when Esc has nothing to close, Down held through a dig.
  bool BackHome() {
    for (int i = 0; i < 60; ++i) {
      UICenter* ui = UICenter::instance;
      const bool home = ui && ui->IsCurrent("StartPanel") && !(ui->mask && ui->mask->activeSelf()) &&
                        s_->Find("StartPanel", "") && s_->Find("StartPanel", "")->GetComponent<Pebblekit::PanelBase>()->isClick;
      if (home && !AdsOverlay::Current() && !controls_->pauseShown() && !controls_->helpShown() &&
          !SaveNotice::Card() && !FocusTargets::Tip())
        return true;
      if (controls_->pauseShown() || controls_->helpShown()) {
        hands_->Press(controls_->helpShown() ? SDLK_RETURN : SDLK_p);
      } else if (GameManager::instance && GameManager::instance->isOnDig && controls_->targets().empty()) {
        DigToTheEnd();
      } else if (!controls_->targets().empty()) {
        // Esc closes what has a close button; elsewhere the way on is the screen's main button.
        std::optional<std::string> main;
        for (const char* name : FocusTargets::kMainNames)
          for (const FocusTarget& t : controls_->targets())
            if (!main && t.node->name() == name) main = PathOf(t.node.get());
        const bool closable = main && main->ends_with("/btn_close");
        if (closable || i % 2 == 0) {
          hands_->Press(SDLK_ESCAPE);
        } else {
          if (main) Focus(*main);
          AdsOverlay* ad = AdsOverlay::Current();
          hands_->Press(ad && ad->kind == AdsOverlay::Kind::VIDEO && !ad->watched ? SDLK_ESCAPE : SDLK_RETURN);
        }
      }
      Seconds(0.7f);
    }
    return false;
  }

 private:
  // The shortest run of arrows from one target to another by the neighbour rule.
  static std::vector<int> Route(const std::vector<engine::Vec2>& centres, size_t from, size_t to) {
    using Dir = FocusTargets::Dir;
    const std::pair<Dir, int> arrows[] = {
        {Dir::LEFT, SDLK_LEFT}, {Dir::RIGHT, SDLK_RIGHT}, {Dir::UP, SDLK_UP}, {Dir::DOWN, SDLK_DOWN}};
    std::map<size_t, std::pair<size_t, int>> came;
    std::deque<size_t> open{from};
    came[from] = {from, 0};
    while (!open.empty()) {
      const size_t at = open.front();
      open.pop_front();
      if (at == to) break;
      for (auto [d, key] : arrows)
        if (const auto next = FocusTargets::Neighbour(centres[at], centres, d); next && !came.count(*next)) {
          came[*next] = {at, key};
          open.push_back(*next);
        }
    }
    if (!came.count(to)) return {};
    std::vector<int> keys;
    for (size_t at = to; at != from; at = came[at].first) keys.insert(keys.begin(), came[at].second);
    return keys;
  }

  const ScreenVisit& visit_;
  std::unique_ptr<OverlayBoot> s_;
  std::unique_ptr<KeyControls> controls_;
  std::unique_ptr<Hands> hands_;
};

// How the keys bring each screen up; the screens the game shows by itself (a start-up notice,
// the offline chest, a cash pop-up, a find in the box) come as the visit brings them, and the
// keys take it from there. Null: the pad has no key for it.
using Route = std::function<bool(KeyRun&)>;

bool KeyShows(KeyRun& r, int key, const char* card) {
  if (!r.hands().HasKey(key) || !r.Home()) return false;
  r.hands().Press(key);
  return r.s().h().world().Find(card) != nullptr;
}

const std::map<std::string, Route>& KeyRoutes() {
  static const std::map<std::string, Route> routes = {
      {"title", [](KeyRun& r) { return r.s().boot().BootToTitle() && (r.Seconds(1.f), true); }},
      {"home", [](KeyRun& r) { return r.Home(); }},
      {"home_busy", [](KeyRun& r) { return r.Home(); }},
      {"home_hint_1", [](KeyRun& r) { return r.Home() && (r.Seconds(2.5f), true); }},
      {"home_hint_2", [](KeyRun& r) { return r.Home(); }},
      {"home_hint_4", [](KeyRun& r) { return r.Home(); }},
      {"home_hint_5", [](KeyRun& r) { return r.Home(); }},
      {"home_hint_6", [](KeyRun& r) { return r.Home(); }},
      {"home_hint_8", [](KeyRun& r) { return r.Home(); }},
      {"wheel",
       [](KeyRun& r) {
         return r.Home() && (r.hands().Press(SDLK_RETURN), true) &&
                r.Until([] { return UICenter::GetPanel<GamePanel>()->turntable->localScale().x >= 0.999f; }, 120);
       }},
      {"dig_cross_fade", [](KeyRun& r) { return r.Home() && (r.hands().Press(SDLK_RETURN), r.hands().Step(4), true); }},
      {"dig", [](KeyRun& r) { return r.Digging() && (r.Seconds(2.f), true); }},
      {"dig_first", [](KeyRun& r) { return r.Digging() && (r.Seconds(3.f), true); }},
      {"revive",
       [](KeyRun& r) {
         return r.Digging() && r.DigToTheEnd() && OverlayBoot::Shown(UICenter::GetPanel<GamePanel>()->revive_panel) &&
                (r.Seconds(0.6f), true);
       }},
      {"results", [](KeyRun& r) { return r.Results(); }},
      {"results_golden_drill", [](KeyRun& r) { return r.Results(); }},
      {"home_after_a_dig",
       [](KeyRun& r) {
         // The finds fly to the album first; then the home screen takes the keys.
         return r.Results() && r.Go("GamePanel", "Get/btn_get") && r.Settled("StartPanel", 60 * 8) &&
                r.Until(
                    [] {
                      return UICenter::instance->IsCurrent("StartPanel") && UICenter::GetPanel<StartPanel>()->isClick;
                    },
                    60 * 15) &&
                (r.Seconds(0.6f), true);
       }},
      {"album", [](KeyRun& r) { return r.FromHome("btn_collection", "CollectionPanel"); }},
      {"album_golden",
       [](KeyRun& r) {
         return r.FromHome("btn_collection", "CollectionPanel") && r.Go("CollectionPanel", "btn_golden") &&
                (r.Seconds(0.6f), true);
       }},
      {"album_card",
       [](KeyRun& r) {
         if (!r.FromHome("btn_collection", "CollectionPanel")) return false;
         engine::Node* card = UICenter::GetPanel<CollectionPanel>()->CardOf(1004);
         return card && r.Focus(PathOf(card)) && (r.hands().Press(SDLK_RETURN), r.Seconds(1.f), true);
       }},
      {"new_item", [](KeyRun& r) { return r.s().boot().BootToTitle() && r.Title() && r.Settled("NewFishPanel"); }},
      {"shop", [](KeyRun& r) { return r.FromHome("btn_player_shop", "ShopPanel"); }},
      {"turntable", [](KeyRun& r) { return r.FromHome("btn_turntable", "TurntablePanel"); }},
      {"turntable_prize",
       [](KeyRun& r) {
         return r.FromHome("btn_turntable", "TurntablePanel") && r.Go("TurntablePanel", "btn_get") &&
                (r.Seconds(0.2f + TurntablePanel::kSpinSeconds + TurntablePanel::kBlinkSeconds * 5 + 0.8f), true);
       }},
      {"treasure_chest",
       [](KeyRun& r) { return r.s().boot().BootToTitle() && r.Title() && r.Settled("TreasureChestPanel"); }},
      {"cash", [](KeyRun& r) { return r.FromHome("btn_dollar", "DollarPanel"); }},
      {"cash_collect", [](KeyRun& r) { return r.s().boot().BootToTitle() && r.Title() && r.Settled("GetDollarPanel"); }},
      {"rating", [](KeyRun& r) { return r.s().boot().BootToTitle() && r.Title() && r.Settled("EvaluationPanel"); }},
      {"options", [](KeyRun& r) { return r.FromHome("btn_option", "OptionPanel"); }},
      {"statistics",
       [](KeyRun& r) {
         return r.FromHome("btn_option", "OptionPanel") && r.Go("OptionPanel", "bg/btn_stats") && r.Settled("StatsPanel");
       }},
      {"waiting",
       [](KeyRun& r) {
         if (!r.Home() || !r.Go("StartPanel", "btn_auto")) return false;
         r.Seconds(1.5f);
         return OverlayBoot::Shown(UICenter::instance->node()->Find("loading"));
       }},
      {"sponsored_video",
       [](KeyRun& r) { return r.Home() && r.Go("StartPanel", "btn_auto") && (r.hands().Step(30), AdsOverlay::Current()); }},
      {"focus_home", [](KeyRun& r) { return r.Home() && (r.hands().Press(SDLK_RIGHT), r.controls().frameShown()); }},
      {"focus_revive",
       [](KeyRun& r) {
         return r.Digging() && r.DigToTheEnd() && OverlayBoot::Shown(UICenter::GetPanel<GamePanel>()->revive_panel) &&
                (r.Seconds(0.6f), r.hands().Press(SDLK_UP), r.controls().frameShown());
       }},
      {"focus_results", [](KeyRun& r) { return r.Results() && (r.hands().Press(SDLK_LEFT), r.controls().frameShown()); }},
      {"pause_card", [](KeyRun& r) { return KeyShows(r, SDLK_p, KeyControls::kPauseName); }},
      {"key_help", [](KeyRun& r) { return KeyShows(r, SDLK_F1, KeyControls::kHelpName); }},
      {"sound_toast", [](KeyRun& r) { return KeyShows(r, SDLK_m, "HostToast"); }},
      {"share_toast",
       [](KeyRun& r) {
         if (!r.Home() || !r.Go("StartPanel", "btn_share")) return false;
         r.Seconds(0.5f);
         if (r.s().h().world().Find("HostToast") == nullptr) return false;
         // The toast takes no keys: what they press is the screen the share comes back to.
         return r.Until([] { return !UICenter::GetPanel<StartPanel>()->isProcessing; }, 60 * 10) &&
                r.Settled(UICenter::instance->GetCurrentPanel().value_or(""));
       }},
  };
  return routes;
}

// The visits whose screen the game puts up by itself, opened as the layout tour opens them.
bool ByTheGame(const std::string& name) {
  return name == "box" || name == "sponsored_page" || name.starts_with("save_");
}

// Brings the visit's screen up in a fresh run; false when it did not come up.
bool Reach(KeyRun& r, const ScreenVisit& visit) {
  if (ByTheGame(visit.name)) {
    if (!r.s().boot().BootToTitle()) return false;
    if (visit.prepare) visit.prepare();
    return visit.open(r.s());
  }
  const auto it = KeyRoutes().find(visit.name);
  return it != KeyRoutes().end() && it->second(r);
}

class KeyTourTest : public ::testing::TestWithParam<std::tuple<size_t, Via>> {};

TEST_P(KeyTourTest, ReachesTheScreenPressesEveryButtonAndGetsHome) {
  const ScreenVisit& visit = support::ScreenTour()[std::get<0>(GetParam())];
  const Via via = std::get<1>(GetParam());
  ASSERT_TRUE(ByTheGame(visit.name) || KeyRoutes().count(visit.name)) << visit.name << " has no way by the keys";
  ASSERT_TRUE(via == Via::KEYBOARD || engine::Gamepad::Init());
  std::vector<std::string> buttons;
  {
    KeyRun r(visit, via);
    ASSERT_TRUE(r.hands().ready()) << SDL_GetError();
    if (via == Via::GAMEPAD && (visit.name == "key_help" || visit.name == "sound_toast")) {
      GTEST_SKIP() << "the pad has no key for " << visit.name;
    }
    ASSERT_TRUE(Reach(r, visit)) << visit.name << " did not come up by the keys";
    for (const FocusTarget& t : r.controls().targets()) buttons.push_back(PathOf(t.node.get()));
  }
  std::set<std::string> pressed;
  for (const std::string& path : buttons) {
    SCOPED_TRACE(visit.name + ": " + path);
    KeyRun r(visit, via);
    ASSERT_TRUE(Reach(r, visit));
    ASSERT_TRUE(r.Focus(path)) << "the arrows do not reach it";
    // The press must land as a tap would: the button clicks, the ground digs, the tip goes.
    engine::Node* target = r.controls().focused();
    const FocusTarget::Kind kind = r.controls().targets().empty() ? FocusTarget::Kind::BUTTON
                                                                  : std::find_if(r.controls().targets().begin(),
                                                                                 r.controls().targets().end(),
                                                                                 [target](const FocusTarget& t) {
                                                                                   return t.node.get() == target;
                                                                                 })->kind;
    auto clicks = std::make_shared<int>(0);
    if (auto* b = target->GetComponent<engine::Button>()) b->onClick.AddListener([clicks] { ++*clicks; });
    const engine::Ref<engine::Node> tip(kind == FocusTarget::Kind::TIP ? target : nullptr);
    // A video not watched to the end keeps Enter from closing it (its reward would be lost): Esc.
    AdsOverlay* ad = AdsOverlay::Current();
    r.hands().Press(ad && ad->kind == AdsOverlay::Kind::VIDEO && !ad->watched ? SDLK_ESCAPE : SDLK_RETURN);
    r.Seconds(0.5f);
    switch (kind) {
      case FocusTarget::Kind::BUTTON: EXPECT_GE(*clicks, 1) << "Enter did not click it"; break;
      case FocusTarget::Kind::GROUND: EXPECT_TRUE(UICenter::instance->IsCurrent("GamePanel")) << "no dig"; break;
      case FocusTarget::Kind::TIP: EXPECT_TRUE(!tip || !tip->activeInHierarchy()) << "the tip stayed"; break;
    }
    pressed.insert(path);
    EXPECT_TRUE(r.BackHome()) << "the keys did not get back home; on " << UICenter::instance->GetCurrentPanel().value_or("?");
  }
  std::string list;
  for (const std::string& p : pressed) list += "\n  " + p;
  std::printf("%s by %s: %zu buttons pressed:%s\n", visit.name.c_str(), via == Via::KEYBOARD ? "keys" : "pad",
              pressed.size(), list.c_str());
  if (buttons.empty()) {
    // Nothing to press (a waiting cover): the keys still get home from it.
    KeyRun r(visit, via);
    ASSERT_TRUE(Reach(r, visit));
    EXPECT_TRUE(r.BackHome());
  }
}

std::string Name(const ::testing::TestParamInfo<std::tuple<size_t, Via>>& info) {
  return support::ScreenTour()[std::get<0>(info.param)].name + (std::get<1>(info.param) == Via::KEYBOARD ? "_keys" : "_pad");
}

INSTANTIATE_TEST_SUITE_P(Tour, KeyTourTest,
                         ::testing::Combine(::testing::Range<size_t>(0, support::ScreenTour().size()),
                                            ::testing::Values(Via::KEYBOARD, Via::GAMEPAD)),
                         Name);

}  // namespace
