/*
 * Plays a set number of automatic digs through the real interface by pressing its buttons, then
 * reports totals and checks the coins. An END_OF_FRAME hook calls Tick, which runs the handler for
 * the current stage; a handler whose screen is not ready returns and is tried again next frame.
 * Stages run from the title to home, then loop through press, dig, results and back home until
 * enough digs are recorded. Each dig is built up in current_ and stored in digs_ on reaching home.
 * Finish ends the run in success, failure or a stall.
 */
#include "drivers/AutoDigDriver.h"

#include <chrono>

#include "data/LifetimeStats.h"
#include "data/PlayerDataManager.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/Tools.h"
#include "framework/UICenter.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"

using Pebblekit::UICenter;
using PD = PlayerDataManager;

namespace {

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsCurrent(const char* name) { return UICenter::instance && UICenter::instance->IsCurrent(name); }

bool Active(const engine::Node* n) { return n && n->activeInHierarchy(); }

bool DigScreenUp() {
  const GamePanel* p = UICenter::GetPanel<GamePanel>();
  return p && Active(p->node());
}

}  // namespace

AutoDigDriver::AutoDigDriver(engine::World& world, Options options) : world_(world), options_(std::move(options)) {
  hook_ = world_.AddHook(engine::World::Phase::END_OF_FRAME, [this](engine::World&) { Tick(); });
  wall_start_ = WallSeconds();
}

AutoDigDriver::~AutoDigDriver() {
  if (hook_) world_.RemoveHook(hook_);
}

const char* AutoDigDriver::StageName(Stage s) {
  switch (s) {
    case Stage::TITLE: return "the title";
    case Stage::HOME: return "the home screen";
    case Stage::PRESSED: return "the automatic-dig button";
    case Stage::DIG: return "the dig";
    case Stage::RESULTS: return "the results";
    case Stage::BACK_HOME: return "the way back home";
    case Stage::DONE: return "done";
  }
  return "?";
}

// Callers advance only when this returns true, so a hidden button or a refused click is simply
// tried again on a later frame.
bool AutoDigDriver::Press(engine::Button* b) { return b && Active(b->node()) && b->SimulateClick(); }

void AutoDigDriver::Enter(Stage s) {
  stage_ = s;
  // The stall limit applies to each stage, not to the whole run, so every change of stage restarts
  // the count.
  frames_in_stage_ = 0;
  // Scripts driving a window wait for this line to act mid-dig.
  if (s == Stage::DIG) engine::Log::Info("auto dig {}: digging", digs_.size() + 1);
}

void AutoDigDriver::Tick() {
  if (stage_ == Stage::DONE) return;
  if (options_.host_popups) options_.host_popups();
  // With a limit of 600, the 601st frame in one stage ends the run.
  if (++frames_in_stage_ > options_.stall_frames) {
    Finish(std::string("stalled at ") + StageName(stage_));
    return;
  }
  switch (stage_) {
    case Stage::TITLE: OnTitle(); break;
    case Stage::HOME: OnHome(); break;
    case Stage::PRESSED: OnPressed(); break;
    case Stage::DIG: OnDig(); break;
    case Stage::RESULTS: OnResults(); break;
    case Stage::BACK_HOME: OnBackHome(); break;
    case Stage::DONE: break;
  }
}

void AutoDigDriver::OnTitle() {
  if (!IsCurrent("LogoPanel") || Active(UICenter::instance->mask)) return;
  engine::Node* title = UICenter::instance->node()->Find("LogoPanel");
  auto* start = title ? title->Find("btn_start")->GetComponent<engine::Button>() : nullptr;
  auto* panel = title ? title->GetComponent<Pebblekit::PanelBase>() : nullptr;
  if (panel == nullptr || !panel->isClick) return;
  // The baseline for the final coin check; it is read again on each try until the start button
  // accepts the press.
  start_coins_ = PD::coin;
  // The automatic-dig button comes with the tutorial's fifth step; a profile still before it is
  // moved on to it here, before the home screen first shows, instead of playing the steps.
  if (PD::teach_process < kAutoDigStep) {
    std::fprintf(options_.out, "tutorial at step %d: moved on to step %d for automatic digs\n", PD::teach_process,
                 kAutoDigStep);
    while (PD::teach_process < kAutoDigStep) PD::FinishATeach();
  }
  // Asking for no digs is a success that ends here, after any tutorial steps have been moved on.
  if (options_.digs <= 0) {
    Finish("");
    return;
  }
  if (Press(start)) Enter(Stage::HOME);
}

// OnPressed uses this as well, to tell that the home screen is taking clicks again after a video.
bool AutoDigDriver::HomeReady() const {
  const StartPanel* home = UICenter::GetPanel<StartPanel>();
  return home && IsCurrent("StartPanel") && home->isClick && !Active(home->mark) && !Active(UICenter::instance->mask) &&
         !DigScreenUp();
}

// Returns true only if a close button was pressed, which makes OnHome wait a frame before looking
// again. The home and dig screens are never closed this way.
bool AutoDigDriver::CloseOverlay() {
  if (UICenter::instance == nullptr || IsCurrent("StartPanel") || IsCurrent("GamePanel")) return false;
  const auto name = UICenter::instance->GetCurrentPanel();
  engine::Node* panel = name ? UICenter::instance->node()->Find(*name) : nullptr;
  if (panel == nullptr) return false;
  for (const char* path : {"btn_close", "bg/btn_close"})
    if (engine::Node* n = panel->Find(path); n && Press(n->GetComponent<engine::Button>())) {
      closed_.push_back(*name);
      return true;
    }
  return false;
}

void AutoDigDriver::OnHome() {
  if (CloseOverlay() || !HomeReady()) return;
  StartPanel* home = UICenter::GetPanel<StartPanel>();
  // Noted before the press, because OnPressed must know whether the press could start a dig or had
  // to ask for a video first.
  video_asked_ = PD::auto_count <= 0;
  // A fresh record, so that no depth or haul from the previous dig carries over.
  current_ = Dig{};
  if (Press(home->btn_auto)) Enter(Stage::PRESSED);
}

void AutoDigDriver::OnPressed() {
  if (IsCurrent("GamePanel")) {
    Enter(Stage::DIG);
    return;
  }
  // A video for more automatic digs: the button's gate opens again once it is answered.
  if (!video_asked_ || !HomeReady()) return;
  // Still none after the video was answered: going back to press again would repeat without end.
  if (PD::auto_count <= 0) {
    Finish("no automatic digs left and no video to earn more");
    return;
  }
  Enter(Stage::HOME);
}

void AutoDigDriver::OnDig() {
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  if (p == nullptr) return;
  // Only positive depths are stored, so the last one survives if the manager resets or goes away
  // before the results.
  if (GameManager::instance && GameManager::instance->depth > 0) current_.depth = GameManager::instance->depth;
  if (Active(p->revive_close)) {
    Press(p->revive_close->GetComponent<engine::Button>());
    return;
  }
  if (Active(p->box_close)) {
    Press(p->box_close->GetComponent<engine::Button>());
    return;
  }
  if (p->results_running()) Enter(Stage::RESULTS);
}

void AutoDigDriver::OnResults() {
  GamePanel* p = UICenter::GetPanel<GamePanel>();
  // The button must have reached exactly full scale, besides the results having finished and the
  // panel taking clicks.
  if (p->results_running() || !p->isClick || p->btn_normal_get == nullptr ||
      p->btn_normal_get->node()->localScale().x != 1.f)
    return;
  const PlayerManager* pm = PlayerManager::instance;
  current_.items = pm ? static_cast<int>(pm->normal_list.size() + pm->rare_list.size()) : 0;
  current_.haul = p->temp_coin_count;
  // A haul of 120 with a multiple of 2 is a credit of 240.
  current_.credit = p->temp_coin_count * p->coin_multiple;
  if (Press(p->btn_normal_get)) {
    // Added only once the press is accepted, so retries on later frames cannot count the same
    // credit twice.
    credits_ += current_.credit;
    Enter(Stage::BACK_HOME);
  }
}

void AutoDigDriver::OnBackHome() {
  // Both conditions matter: the home panel can be current while the dig screen is still active.
  if (!IsCurrent("StartPanel") || DigScreenUp()) return;
  current_.coins_after = PD::coin;
  digs_.push_back(current_);
  std::fprintf(options_.out, "dig %zu: depth %dm, %d items, haul %lld, coins %s\n", digs_.size(), current_.depth,
               current_.items, static_cast<long long>(current_.haul),
               Pebblekit::Tools::GetCoinString(current_.coins_after).c_str());
  // Flushed after each dig so that a reader of the output sees progress while the run goes on.
  std::fflush(options_.out);
  if (static_cast<int>(digs_.size()) >= options_.digs) {
    Finish("");
    return;
  }
  Enter(Stage::HOME);
}

void AutoDigDriver::Abandon(const std::string& why) {
  // A finished run keeps its result, and its completion callback is not called a second time.
  if (!done()) Finish(why);
}

void AutoDigDriver::Finish(const std::string& failure) {
  failure_ = failure;
  Enter(Stage::DONE);
  // The saved profile, not only the value in memory, has to hold every credit.
  const int64_t in_memory = PD::coin;
  // This replaces PD::coin, so the in-memory value is set aside first and put back afterwards.
  PD::GetCoin();
  const int64_t saved = PD::coin;
  PD::coin = in_memory;
  // An earlier failure keeps its own message. As an example, a start of 100 with credits of 240
  // and 60 must be saved as 400.
  if (failure_.empty() && saved != expectedCoins())
    failure_ = "saved coins " + std::to_string(saved) + " are not the start plus every credit (" +
               std::to_string(expectedCoins()) + ")";
  int64_t haul = 0;
  int items = 0;
  // Sums completed digs only; a run that stalls on the way home has that dig's credit in credits_
  // but not its haul here.
  for (const Dig& d : digs_) {
    haul += d.haul;
    items += d.items;
  }
  const double wall = WallSeconds() - wall_start_;
  // The player's lifetime figures, as the statistics card shows them; the total stays the last line.
  std::fprintf(options_.out, "%s\n", LifetimeStats::Summary().c_str());
  std::fprintf(options_.out,
               "total: %zu of %d digs, %d items, haul %lld, credits %lld, coins %lld -> %lld (saved %lld), "
               "%.2f s wall, %.1f digs/s, %zu pop-ups closed%s%s\n",
               digs_.size(), options_.digs, items, static_cast<long long>(haul), static_cast<long long>(credits_),
               static_cast<long long>(start_coins_), static_cast<long long>(in_memory), static_cast<long long>(saved),
               wall, wall > 0 ? static_cast<double>(digs_.size()) / wall : 0.0, closed_.size(), failure_.empty() ? "" : ": FAILED, ",
               failure_.c_str());
  std::fflush(options_.out);
  if (!failure_.empty()) engine::Log::Error("auto digs: {}", failure_);
  // Called last, when the failure text is final and the output flushed; nothing here touches the
  // driver afterwards.
  if (on_done) on_done();
}
