#include "replay/ReplayDriver.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/ui/Button.h"
#include "framework/PanelBase.h"
#include "framework/UICenter.h"
#include "replay/DigRecorder.h"
#include "replay/ReplayHost.h"
#include "game/GroundManager.h"
#include "data/PlayerDataManager.h"
#include "screens/GamePanel.h"
#include "screens/StartPanel.h"

using Pebblekit::UICenter;

namespace {

std::string Items(const std::vector<int32_t>& normal, const std::vector<int32_t>& rare) {
  return fmt::format("{} items ({} golden)", normal.size() + rare.size(), rare.size());
}

}  // namespace

ReplayDriver::ReplayDriver(engine::World& world, DigRecording recording, std::FILE* out)
    : world_(world), rec_(std::move(recording)), out_(out), frames_(rec_.FrameCount()) {
  DigRecorder::SetPlayback([this](int32_t d, const std::vector<int32_t>& n, const std::vector<int32_t>& r, int64_t h) {
    Ended(d, n, r, h);
  });
}

ReplayDriver::~ReplayDriver() {
  DigRecorder::SetPlayback(nullptr);
  DigRecorder::SetLayoutHandler(nullptr);
  if (clock_) engine::Clock::Install(nullptr);
}

std::shared_ptr<engine::PrefStore> ReplayDriver::ThrowawayStore(const DigRecording& recording) {
  auto store = std::make_shared<engine::MemoryPrefStore>();
  for (const auto& [key, value] : recording.profile) store->SetString(key, value);
  return store;
}

void ReplayDriver::PressTowardsHome() {
  UICenter* ui = UICenter::instance;
  if (ui == nullptr || (ui->mask && ui->mask->activeSelf()) || ui->IsCurrent("StartPanel") || ui->IsCurrent("GamePanel"))
    return;
  const auto name = ui->GetCurrentPanel();
  engine::Node* panel = name ? ui->node()->Find(*name) : nullptr;
  auto* base = panel ? panel->GetComponent<Pebblekit::PanelBase>() : nullptr;
  if (base == nullptr || !base->isClick) return;
  const bool title = *name == "LogoPanel";
  if (!title && *name == rec_.before.top) return;
  // The home screen opens its pop-ups from what the player had, as the player's did: one it
  // opens that the player had not closed before the dig means another home screen.
  const auto& closed = rec_.before.closed;
  if (!title && rec_.version >= 3 && std::find(closed.begin(), closed.end(), *name) == closed.end()) {
    Finish(fmt::format("the home screen opened {}, which the player had not closed before the dig", *name));
    return;
  }
  // The offline award the player had waiting (not the one a later start works out): the home
  // screen opens the chest from it and shows its button.
  if (title && rec_.before.offline_award >= 0)
    PlayerDataManager::logout_award_time = static_cast<int32_t>(rec_.before.offline_award);
  // The title's start, or the close button of a pop-up the player closed.
  for (const char* path : {"btn_start", "btn_close", "bg/btn_close"}) {
    engine::Node* n = panel->Find(path);
    auto* b = n && n->activeInHierarchy() ? n->GetComponent<engine::Button>() : nullptr;
    if (b && b->SimulateClick()) return;
  }
}

int ReplayDriver::OnTop() const {
  UICenter* ui = UICenter::instance;
  const StartPanel* home = UICenter::GetPanel<StartPanel>();
  if (ui == nullptr || home == nullptr || (ui->mask && ui->mask->activeSelf()) || !ui->current_panel) return 0;
  if (home->mark && home->mark->activeSelf()) return 0;
  const std::string& now = *ui->current_panel;
  const bool top = !rec_.before.top.empty() && now == rec_.before.top;
  if (!top && now != "StartPanel") return 0;
  engine::Node* panel = ui->node()->Find(now);
  auto* base = panel ? panel->GetComponent<Pebblekit::PanelBase>() : nullptr;
  if (base == nullptr || !base->isClick) return 0;
  return top ? 2 : 1;
}

bool ReplayDriver::HomeReady() const {
  const GamePanel* game = UICenter::GetPanel<GamePanel>();
  return settled_ >= kSettleFrames && GroundManager::instance && !GroundManager::instance->isRefresh &&
         !(game && game->node()->activeInHierarchy());
}

float ReplayDriver::NextStep() {
  constexpr float kStep = engine::App::kStep;
  switch (stage_) {
    case Stage::BOOT:
      if (++waited_ > kBootFrames) {
        Finish("the home screen never came up");
        return kStep;
      }
      // Ready once what the recording starts on has stayed on top for longer than the home
      // screen waits before opening a pop-up. A pop-up it does not open by itself (new finds of
      // an earlier dig) is not waited for: the recording's input meets the home screen then.
      if (const int on = OnTop(); on == settled_on_) {
        settled_ += on != 0;
      } else {
        settled_on_ = on;
        settled_ = on != 0;
      }
      if (!HomeReady()) {
        PressTowardsHome();
        return kStep;
      }
      // The same ground as the dig had: laid out again from the state it was laid out from.
      DigRecorder::SetLayoutHandler([this] {
        laid_out_ = rec_.ground_random.empty() || DigRecorder::SetRandomState(rec_.ground_random);
        if (!laid_out_) Finish("the recording's ground state cannot be read");
      });
      GroundManager::instance->OnRefreshGround();
      stage_ = Stage::LAYOUT;
      return kStep;
    case Stage::LAYOUT:
      if (!laid_out_ || GroundManager::instance == nullptr || GroundManager::instance->isRefresh) return kStep;
      DigRecorder::SetLayoutHandler(nullptr);
      if (!DigRecorder::SetRandomState(rec_.start_random)) {
        Finish("the recording's random state cannot be read");
        return kStep;
      }
      DigRecorder::SetRuntimeValues(rec_.runtime);
      clock_ = std::make_shared<engine::FakeClock>(rec_.start_clock);
      engine::Clock::Install(clock_);
      stage_ = Stage::PLAY;
      waited_ = 0;
      [[fallthrough]];
    case Stage::PLAY: {
      if (frame_ >= frames_) {
        if (++waited_ > kOverrunFrames) Finish("the dig did not end with the recording");
        return kStep;
      }
      // The automatic digs close host ads before they press buttons; a close the replayed input
      // already made finds no ad left.
      while (next_ad_ < rec_.ads.size() && rec_.ads[next_ad_].frame <= frame_) {
        const DigRecording::AdAnswer& a = rec_.ads[next_ad_++];
        ReplayHost::Get().AnswerAd(a.video, a.watched);
      }
      while (next_event_ < rec_.events.size() && rec_.events[next_event_].frame <= frame_) {
        const DigRecording::Event& e = rec_.events[next_event_++];
        if (e.click.empty()) {
          engine::Input::Replay(e.event);
          continue;
        }
        engine::Node* n = world_.Find(e.click);
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        if (b == nullptr || !b->SimulateClick()) engine::Log::Info("replay: the press of {} did nothing", e.click);
      }
      // The clock moves on by the step before, as it does in a live frame.
      if (frame_ > 0) clock_->Advance(last_dt_);
      const DigRecording::Steps& run = rec_.steps[step_run_];
      last_dt_ = run.dt;
      if (++step_in_run_ >= run.count) {
        ++step_run_;
        step_in_run_ = 0;
      }
      ++frame_;
      return last_dt_;
    }
    case Stage::DONE:
      return kStep;
  }
  return kStep;
}

void ReplayDriver::Ended(int32_t depth, const std::vector<int32_t>& normal, const std::vector<int32_t>& rare,
                         int64_t haul) {
  if (stage_ != Stage::PLAY) return;
  std::string failure;
  if (depth != rec_.depth) failure += fmt::format("depth {}m, recorded {}m; ", depth, rec_.depth);
  if (normal != rec_.normal || rare != rec_.rare)
    failure += fmt::format("{}, recorded {}; ", Items(normal, rare), Items(rec_.normal, rec_.rare));
  if (haul != rec_.haul) failure += fmt::format("haul {}, recorded {}; ", haul, rec_.haul);
  if (frame_ != frames_) failure += fmt::format("ended at frame {} of {}; ", frame_, frames_);
  if (!failure.empty()) failure.resize(failure.size() - 2);
  std::fprintf(out_, "replay: depth %dm, %s, haul %lld over %lld frames: %s\n", depth, Items(normal, rare).c_str(),
               static_cast<long long>(haul), static_cast<long long>(frame_),
               failure.empty() ? "as recorded" : ("DIFFERS: " + failure).c_str());
  std::fflush(out_);
  reported_ = true;
  Finish(failure);
}

void ReplayDriver::Finish(std::string failure) {
  if (stage_ == Stage::DONE) return;
  if (!failure.empty() && failure_.empty()) {
    failure_ = std::move(failure);
    if (!reported_) {
      std::fprintf(out_, "replay: FAILED: %s\n", failure_.c_str());
      std::fflush(out_);
    }
  }
  stage_ = Stage::DONE;
  DigRecorder::SetPlayback(nullptr);
  if (on_done) on_done();
}
