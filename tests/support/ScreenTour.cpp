/*
 * Builds a fixed list of named visits and carries one out on request. A visit pairs a prepare
 * step, which writes the profile's static fields, with an open step that plays the game from the
 * title to the wanted screen. VisitScreen sets the order: boot to the title, prepare, extra
 * prepare, open; these steps share state through the game's own statics and singletons. The
 * openers stack up, Home under FromHome and TapToDig, TapToDig under Digging and Results, and a
 * false from one ends the chain and comes out as a null boot.
 */
#include "support/ScreenTour.h"

#include <SDL.h>

#include "data/ExtraWords.h"
#include "data/LifetimeStats.h"
#include "data/PlayerDataManager.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "framework/PanelBase.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "platform/AdsOverlay.h"
#include "shell/KeyControls.h"
#include "shell/SaveNotice.h"
#include "screens/CollectionPanel.h"
#include "screens/GamePanel.h"
#include "replay/ReplayLauncher.h"
#include "screens/StartPanel.h"
#include "screens/TurntablePanel.h"

namespace support {
namespace {

using PD = PlayerDataManager;
using Pebblekit::UICenter;

// A panel is settled once it is current, the switch's cover is gone and its gate is open; then
// its grow-in tweens get time to end.
bool Settled(OverlayBoot& s, const std::string& panel, int max_frames = 240) {
  // A panel can be current while the mask still covers it or before isClick lets taps through, so
  // all conditions have to hold in the same frame. On a timeout the 0.6 s below still pass and the
  // result is false.
  const bool up = s.StepUntil(
      [&s, &panel] {
        // Looked up anew at each poll; a null here counts as not settled yet, as do a missing
        // panel node and one without a PanelBase.
        UICenter* ui = UICenter::instance;
        if (ui == nullptr || !ui->IsCurrent(panel) || (ui->mask && ui->mask->activeSelf())) return false;
        engine::Node* n = s.Find(panel, "");
        auto* p = n ? n->GetComponent<Pebblekit::PanelBase>() : nullptr;
        return p && p->isClick;
      },
      max_frames);
  s.Seconds(0.6f);
  return up;
}

// For visits where StartPanel ends up current. Those whose own panel comes up by itself (new_item,
// treasure_chest, cash_collect, rating) call TitleToHome directly and wait for that panel instead.
bool Home(OverlayBoot& s) { return s.boot().TitleToHome() && Settled(s, "StartPanel"); }

// Taps a control of the home screen and waits for the panel it opens.
bool FromHome(OverlayBoot& s, const std::string& control, const std::string& panel) {
  return Home(s) && s.Tap("StartPanel", control) && Settled(s, panel);
}

// A profile past the tutorial, with something in every corner of the home screen.
void Veteran() {
  // The tour's hints go up to step 8, so 10 lies beyond them.
  PD::teach_process = 10;
  PD::coin = 1234567;
  PD::best_depth = 1230;
}

// A tap on the home screen's free area, as a player starts a dig.
bool TapToDig(OverlayBoot& s) {
  if (!Home(s)) return false;
  // The spot is 100 canvas units off the middle in y; the height is read at run time, the width is
  // a constant.
  s.boot().Tap({engine::Canvas::kWidth * 0.5f, engine::Input::canvasHeight() * 0.5f + 100});
  // Returns as soon as GamePanel is current, without Settled's extra wait; dig_cross_fade counts
  // its 8 frames from here.
  return s.StepUntil([] { return UICenter::instance->IsCurrent("GamePanel"); }, 60);
}

bool Digging(OverlayBoot& s) {
  // A current GamePanel is not yet a dig: isOnDig may come later, and up to 480 frames are allowed
  // for it.
  const bool on = TapToDig(s) &&
                  s.StepUntil([] { return GameManager::instance && GameManager::instance->isOnDig; }, 60 * 8);
  s.Seconds(2.f);
  return on;
}

// The dig ends at once with a haul: the driller returns and the results count it in.
bool Results(OverlayBoot& s, int normal_items) {
  // Waits for the same start as Digging, but then lets just 0.5 s pass instead of 2 s.
  if (!TapToDig(s) || !s.StepUntil([] { return GameManager::instance && GameManager::instance->isOnDig; }, 60 * 8))
    return false;
  s.Seconds(0.5f);
  PlayerManager& pm = *PlayerManager::instance;
  // Ids run from 1001 to 1009 and then start again: 5 items give 1001 to 1005, 14 give all nine
  // and then 1001 to 1005 once more. The rare id below is added whatever the count.
  for (int i = 0; i < normal_items; ++i) pm.normal_list.push_back(1001 + i % 9);
  pm.rare_list.push_back(10002);
  // The lists have to be filled before this call, as ending the dig leads to the count.
  pm.GameOver();
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  // Two waits in a row: first for the count to begin, then for it to end. With the second alone,
  // the moment before the count starts, when results_running() is still false, could pass for the
  // end.
  if (!s.StepUntil([p] { return p->results_running(); }, 60 * 15)) return false;
  const bool done = s.StepUntil(
      [p] {
        // The button has to have grown to full size too; 0.999 leaves room for rounding at the end
        // of its scaling.
        return !p->results_running() && p->isClick && p->btn_normal_get &&
               p->btn_normal_get->node()->localScale().x >= 0.999f;
      },
      60 * 20);
  s.Seconds(0.5f);
  return done;
}

// The desktop's own cards over the home screen, brought up by a key as in a window.
bool HostKey(OverlayBoot& s, int sym, const char* card) {
  if (!Home(s)) return false;
  // Ownership is shared with the boot, because this function returns before the card is looked at;
  // a local pointer alone would destroy the controls on return.
  auto controls = std::make_shared<KeyControls>(s.h().world());
  s.Keep(controls);
  // Press and release both go through, with 3 frames after each, so the key is not left held.
  for (bool down : {true, false}) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    engine::Input::HandleSdlEvent(e);
    s.Step(3);
  }
  // The search goes by node name through the world, not below a panel, so sound_toast can use this
  // helper for its toast as well.
  return s.h().world().Find(card) != nullptr;
}

// The keys' focus frame on a screen, moved once by an arrow as a keyboard player would.
bool Framed(OverlayBoot& s, int arrow) {
  // Works on the screen the caller has already opened: it neither goes home nor waits for a panel,
  // so it comes last in a visit.
  auto controls = std::make_shared<KeyControls>(s.h().world());
  s.Keep(controls);
  for (bool down : {true, false}) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = arrow;
    engine::Input::HandleSdlEvent(e);
    s.Step(3);
  }
  return controls->frameShown();
}

void Boosters() {
  PD::item_oil_up_count = 2;
  PD::item_weight_up_count = 3;
  PD::item_golden_drill_count = 1;
}

// What start-up shows over the home screen about a save that is not as it was left, with the
// figures and names of a real one.
bool SaveCard(OverlayBoot& s, const std::vector<SaveFile::Sentence>& says, SaveNotice::Kind kind) {
  // A null from Show fails the visit in the same way as a home screen that did not come up.
  if (!Home(s) || SaveNotice::Show(says, kind) == nullptr) return false;
  s.Step(2);
  return true;
}

ScreenVisit Visit(std::string name, std::function<void()> prepare, std::function<bool(OverlayBoot&)> open,
                  AdsNetwork::Mode ads = AdsNetwork::Mode::FILL) {
  ScreenVisit v{std::move(name), std::move(prepare), std::move(open), {}};
  // The mode travels in the options because VisitScreen hands them to the boot's constructor, so
  // it is chosen before the game starts.
  v.options.ads = ads;
  return v;
}

// A tutorial step's hint on the home screen.
ScreenVisit Hint(int step, bool cash_event = false) {
  // Step 4 gives the name home_hint_4; a step toured twice would give two visits the same name.
  return Visit(
      "home_hint_" + std::to_string(step),
      [step, cash_event] {
        PD::teach_process = step;
        if (cash_event) PD::OpenDollar();
      },
      [step](OverlayBoot& s) {
        if (!Home(s)) return false;
        // The first hint slides up over 2 s.
        if (step == 1) s.Seconds(2.5f);
        return true;
      });
}

// Only collects closures: nothing here touches the game, so the list can be built before a boot
// exists. Many openers use the comma operator to let time pass and then give a result, as in
// (s.Seconds(1.f), true).
std::vector<ScreenVisit> MakeTour() {
  std::vector<ScreenVisit> tour;
  tour.push_back(Visit("title", Veteran, [](OverlayBoot& s) { return (s.Seconds(1.f), s.Current() == "LogoPanel"); }));
  tour.push_back(Visit("home", Veteran, Home));
  tour.push_back(Visit(
      "home_busy",
      [] {
        Veteran();
        Boosters();
        PD::OpenDollar();
        PD::current_dollar = 4.56f;
        PD::new_fish_count = 2;
        PD::auto_count = 5;
      },
      Home));
  for (int step : {1, 2, 4, 5, 6}) tour.push_back(Hint(step));
  // Toured with the cash event open, unlike the steps above.
  tour.push_back(Hint(8, true));
  tour.push_back(Visit("wheel", Veteran, [](OverlayBoot& s) {
    // A current GamePanel is not enough here: its turntable node also has to reach full scale
    // within 120 frames.
    return TapToDig(s) &&
           s.StepUntil([] { return UICenter::GetPanel<GamePanel>()->turntable->localScale().x >= 0.999f; }, 120);
  }));
  // Halfway through the cross-fade from the home screen: both screens show.
  tour.push_back(Visit("dig_cross_fade", Veteran, [](OverlayBoot& s) { return TapToDig(s) && (s.Step(8), true); }));
  tour.push_back(Visit("dig", [] { Veteran(); Boosters(); }, Digging));
  // Leaves Veteran out, so the rest of the profile stays as loaded. Digging's 2 s and the 1 s here
  // make 3 s of digging.
  tour.push_back(Visit("dig_first", [] { PD::teach_process = 0; }, [](OverlayBoot& s) {
    return Digging(s) && (s.Seconds(1.f), true);
  }));
  tour.push_back(Visit(
      "revive",
      [] {
        Veteran();
        // Set by this visit and focus_revive; both then end the dig and wait for GamePanel to take
        // taps, not for a results count.
        PD::fish_line_length_level = 5;
      },
      [](OverlayBoot& s) {
        if (!Digging(s)) return false;
        PlayerManager::instance->GameOver();
        return s.StepUntil([] { return UICenter::GetPanel<GamePanel>()->isClick; }, 60) && (s.Seconds(0.6f), true);
      }));
  tour.push_back(Visit("box", Veteran, [](OverlayBoot& s) {
    if (!Digging(s)) return false;
    // Opened by a direct call, so the visit does not depend on what the dig turns up.
    UICenter::GetPanel<GamePanel>()->ShowBoxPanel();
    s.Seconds(1.5f);
    return true;
  }));
  tour.push_back(Visit(
      "results",
      [] {
        Veteran();
        // The "watch again" button shows where the program can play a dig in a window of its own.
        static struct : ReplayLauncher {
          bool Launch(const DigRecording&) override { return true; }
        } launcher;
        // Wire gets the object's address, so the launcher has static storage: it must still exist
        // after prepare returns, when the results show.
        ReplayLauncher::Wire(&launcher);
      },
      [](OverlayBoot& s) {
        // Reaching the results is not enough: the visit fails unless the button shows.
        return Results(s, 5) && OverlayBoot::Shown(UICenter::GetPanel<GamePanel>()->btn_watch_again->node());
      }));
  tour.push_back(Visit(
      "results_golden_drill", [] { Veteran(); PD::item_golden_drill_count = 1; },
      [](OverlayBoot& s) { return Results(s, 14); }));
  tour.push_back(Visit("home_after_a_dig", Veteran, [](OverlayBoot& s) {
    // Allows 300 frames for the way home, against the usual 240.
    return Results(s, 3) && s.Tap("GamePanel", "Get/btn_get") && Settled(s, "StartPanel", 60 * 5);
  }));
  tour.push_back(Visit(
      "album",
      [] {
        Veteran();
        PD::RefreshNormalPicture(0, 2);
        PD::RefreshNormalPicture(3, 1);
        PD::RefreshGoldenPicture(1, 1);
      },
      [](OverlayBoot& s) { return FromHome(s, "btn_collection", "CollectionPanel"); }));
  tour.push_back(Visit(
      "album_golden", [] { Veteran(); PD::RefreshGoldenPicture(1, 1); },
      [](OverlayBoot& s) {
        return FromHome(s, "btn_collection", "CollectionPanel") && s.Tap("CollectionPanel", "btn_golden") &&
               (s.Seconds(0.6f), true);
      }));
  tour.push_back(Visit(
      "album_card", [] { Veteran(); PD::RefreshNormalPicture(3, 1); },
      [](OverlayBoot& s) {
        if (!FromHome(s, "btn_collection", "CollectionPanel")) return false;
        engine::Node* card = UICenter::GetPanel<CollectionPanel>()->CardOf(1004);
        // Fails the visit before a null card could reach TapNode.
        if (card == nullptr) return false;
        s.boot().TapNode(card);
        s.Seconds(1.f);
        return true;
      }));
  tour.push_back(Visit(
      "new_item",
      [] {
        Veteran();
        // Possible in prepare because the game has already booted to the title. Both ids are
        // judged before RegisterNewFish runs.
        for (int32_t id : {1003, 10002}) GameManager::instance->JudgeIsNew(id);
        GameManager::instance->RegisterNewFish();
      },
      [](OverlayBoot& s) { return s.boot().TitleToHome() && Settled(s, "NewFishPanel"); }));
  tour.push_back(Visit("shop", Veteran, [](OverlayBoot& s) { return FromHome(s, "btn_player_shop", "ShopPanel"); }));
  tour.push_back(Visit("turntable", Veteran, [](OverlayBoot& s) { return FromHome(s, "btn_turntable", "TurntablePanel"); }));
  tour.push_back(Visit("turntable_prize", Veteran, [](OverlayBoot& s) {
    if (!FromHome(s, "btn_turntable", "TurntablePanel") || !s.Tap("TurntablePanel", "btn_get")) return false;
    // Built from the panel's own constants, so the wait follows when the spin or the blinking is
    // retuned.
    s.Seconds(0.2f + TurntablePanel::kSpinSeconds + TurntablePanel::kBlinkSeconds * TurntablePanel::kBlinkSteps);
    s.Seconds(0.8f);
    return true;
  }));
  tour.push_back(Visit(
      "treasure_chest",
      [] {
        Veteran();
        PD::logout_award_time = 7200;
      },
      [](OverlayBoot& s) { return s.boot().TitleToHome() && Settled(s, "TreasureChestPanel"); }));
  // Shared by three visits. Those that extend it capture it by value, as their closures outlive
  // this function and a reference would dangle.
  auto cash = [] {
    Veteran();
    PD::OpenDollar();
    PD::current_dollar = 4.56f;
  };
  tour.push_back(Visit("cash", cash, [](OverlayBoot& s) { return FromHome(s, "btn_dollar", "DollarPanel"); }));
  tour.push_back(Visit(
      "cash_collect",
      [cash] {
        cash();
        GameManager::instance->get_dollar = 0.37f;
      },
      [](OverlayBoot& s) { return s.boot().TitleToHome() && Settled(s, "GetDollarPanel"); }));
  tour.push_back(Visit(
      "rating",
      [cash] {
        cash();
        PD::SetNonRateCount(5);
      },
      [](OverlayBoot& s) { return s.boot().TitleToHome() && Settled(s, "EvaluationPanel"); }));
  tour.push_back(Visit("options", Veteran, [](OverlayBoot& s) { return FromHome(s, "btn_option", "OptionPanel"); }));
  tour.push_back(Visit(
      "statistics",
      [] {
        Veteran();
        LifetimeStats::digs = 123456;
        LifetimeStats::coins_earned = 98765432;
        LifetimeStats::seconds_played = 360000;
        // Thirty entries rising evenly from {40, 12345} to {1200, 370350}.
        for (int i = 1; i <= 30; ++i) LifetimeStats::recent.push_back({i * 40, int64_t{i} * 12345});
      },
      [](OverlayBoot& s) {
        return FromHome(s, "btn_option", "OptionPanel") && s.Tap("OptionPanel", "bg/btn_stats") &&
               Settled(s, "StatsPanel");
      }));
  tour.push_back(Visit(
      "waiting",
      [] {
        Veteran();
        // Same profile and tap as sponsored_video; the ads mode makes the difference. With SILENT
        // the loading node has to be active after 1.5 s, with INTERACTIVE an overlay has to be up
        // after 30 frames.
        PD::auto_count = 0;
      },
      [](OverlayBoot& s) {
        if (!Home(s) || !s.Tap("StartPanel", "btn_auto")) return false;
        s.Seconds(1.5f);
        engine::Node* loading = UICenter::instance->node()->Find("loading");
        return loading && loading->activeInHierarchy();
      },
      AdsNetwork::Mode::SILENT));
  tour.push_back(Visit(
      "sponsored_video",
      [] {
        Veteran();
        PD::auto_count = 0;
      },
      [](OverlayBoot& s) { return Home(s) && s.Tap("StartPanel", "btn_auto") && (s.Step(30), AdsOverlay::Current()); },
      AdsNetwork::Mode::INTERACTIVE));
  tour.push_back(Visit("sponsored_page", Veteran, [](OverlayBoot& s) {
    if (!Home(s) || AdsOverlay::ShowPage("store", {}) == nullptr) return false;
    s.Step(2);
    return true;
  }));
  tour.push_back(Visit("focus_home", Veteran, [](OverlayBoot& s) { return Home(s) && Framed(s, SDLK_RIGHT); }));
  tour.push_back(Visit(
      "focus_revive",
      [] {
        Veteran();
        PD::fish_line_length_level = 5;
      },
      [](OverlayBoot& s) {
        if (!Digging(s)) return false;
        PlayerManager::instance->GameOver();
        return s.StepUntil([] { return UICenter::GetPanel<GamePanel>()->isClick; }, 60) && (s.Seconds(0.6f), true) &&
               Framed(s, SDLK_UP);
      }));
  tour.push_back(Visit("focus_results", Veteran, [](OverlayBoot& s) { return Results(s, 5) && Framed(s, SDLK_LEFT); }));
  tour.push_back(Visit("pause_card", Veteran, [](OverlayBoot& s) { return HostKey(s, SDLK_p, KeyControls::kPauseName); }));
  tour.push_back(Visit("key_help", Veteran, [](OverlayBoot& s) { return HostKey(s, SDLK_F1, KeyControls::kHelpName); }));
  tour.push_back(Visit("save_read_only", Veteran, [](OverlayBoot& s) {
    return SaveCard(s, {{SAVE_READ_ONLY, {"/home/player/.local/share/Pebblekit/Delvora/prefs.db"}}},
                    SaveNotice::Kind::STRIP);
  }));
  tour.push_back(Visit("save_write_failed", Veteran, [](OverlayBoot& s) {
    if (!Home(s)) return false;
    // Goes through FollowWrites with an error text, so success is read from WriteStrip and not
    // from a returned node as in SaveCard.
    SaveNotice::FollowWrites("database or disk is full");
    s.Step(2);
    return SaveNotice::WriteStrip() != nullptr;
  }));
  tour.push_back(Visit("save_disk_full", Veteran, [](OverlayBoot& s) {
    return SaveCard(s, {{SAVE_DISK_FULL, {"/home/player/.local/share/Pebblekit/Delvora/prefs.db"}}},
                    SaveNotice::Kind::STRIP);
  }));
  tour.push_back(Visit("save_empty_restored", Veteran, [](OverlayBoot& s) {
    return SaveCard(s, {{SAVE_EMPTY_RESTORED, {"26", "prefs-s0000000012-20261224-203000-456.db"}}},
                    SaveNotice::Kind::CARD);
  }));
  tour.push_back(Visit("save_repaired", Veteran, [](OverlayBoot& s) {
    // Two sentences share one card, the damage first and then what was restored; both name the
    // same backup file.
    return SaveCard(s,
                    {{SAVE_DAMAGED_AND_BACKUP, {"prefs.db.damaged-20261225-041500-123", "27", "4",
                                                "prefs-20261224-203000-456-00.db"}},
                     {SAVE_RESTORED, {"2", "bdpth, bcoin", "prefs-20261224-203000-456-00.db"}}},
                    SaveNotice::Kind::CARD);
  }));
  tour.push_back(Visit(
      "sound_toast", Veteran, [](OverlayBoot& s) { return HostKey(s, SDLK_m, "HostToast"); }));
  tour.push_back(Visit(
      "share_toast",
      [] {
        Veteran();
        PD::OpenDollar();
      },
      [](OverlayBoot& s) {
        return Home(s) && s.Tap("StartPanel", "btn_share") && (s.Seconds(0.5f), s.h().world().Find("HostToast"));
      }));
  return tour;
}

}  // namespace

const std::vector<ScreenVisit>& ScreenTour() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<ScreenVisit> tour = MakeTour();
  return tour;
}

std::unique_ptr<OverlayBoot> VisitScreen(const ScreenVisit& visit, const Aspect& aspect,
                                         const std::function<void()>& extra_prepare) {
  // A copy, since the visit is const and shared: its ads mode is kept and the aspect sets the
  // window size.
  HomeBoot::Options options = visit.options;
  options.width = aspect.width;
  options.height = aspect.height;
  auto s = std::make_unique<OverlayBoot>(options);
  // Has to come before the prepares, which write over the profile that booting has loaded.
  if (!s->boot().BootToTitle()) return nullptr;
  if (visit.prepare) visit.prepare();
  // Runs second, so it can override what the visit's own prepare set.
  if (extra_prepare) extra_prepare();
  if (!visit.open(*s)) return nullptr;
  return s;
}

}  // namespace support
