/*
 * Keeps the game scene's shared state and passes it between the profile, the driller and the
 * panels. Awake sizes the camera, and Start, which needs those sizes, derives the panel offsets
 * and starts one of two clocks that stamp the logout time. StartGame and GameOver bracket a dig
 * with isOnDig, which also decides whether a change to the wheel is applied at once or held in
 * isResetTurntable. Item ids not yet in the album gather in new_fish through JudgeIsNew,
 * RegisterNewFish enters them in the album, and GetANewFish hands them out one by one.
 */
#include "game/GameManager.h"

#include <cstdio>
#include <limits>
#include <vector>

#include "data/ItemIds.h"
#include "data/LoadConfigData.h"
#include "data/PanelMethods.h"
#include "data/PlayerDataManager.h"
#include "data/ProfileEvents.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "framework/CameraSizes.h"
#include "game/DigReplay.h"
#include "game/LoadingScene.h"
#include "framework/TimeTools.h"
#include "framework/UICenter.h"
#include "game/PlayerManager.h"
#include "services/LoadingAd.h"
#include "services/MediaManager.h"
#include "services/SDKManager.h"

namespace {

int32_t Now() { return static_cast<int32_t>(Pebblekit::TimeTools::GetCurrentTimestamp(false)); }

// Without a navigator the message is dropped, so the clocks can run whether or not the UI exists.
void TellPanel(const char* name, int method, Pebblekit::PanelArgs data = {}) {
  if (Pebblekit::UICenter::instance) Pebblekit::UICenter::instance->CallPanelMethod(name, method, data);
}

// The output's size in pixels: the renderer's when there is one, else what the canvas last laid out for.
engine::Vec2 ScreenPixels(engine::World* world) {
  if (world != nullptr)
    if (engine::Renderer* r = world->Service<engine::RenderSystem>().renderer())
      return {static_cast<float>(r->OutputWidth()), static_cast<float>(r->OutputHeight())};
  return engine::Canvas::OutputSize();
}

// Holds no controller of its own but looks up the live one when the event comes, so it can outlast
// any scene.
class ControllerEvents final : public ProfileEvents {
  void DollarOpened() override {
    if (GameManager::instance) GameManager::instance->OpenDollar();
  }
};

}  // namespace

ProfileEvents& GameManager::ProfileListener() {
  static ControllerEvents events;
  return events;
}

void GameManager::SizeCamera(float width_px, float height_px, float& size3, float& size5) {
  const auto sizes = Pebblekit::CameraSizes::For(width_px, height_px);
  size3 = sizes.close;
  size5 = sizes.far;
}

void GameManager::Awake() {
  instance = this;
  engine::Time::SetTargetFrameRate(60);
  const engine::Vec2 px = ScreenPixels(node()->world());
  SizeCamera(px.x, px.y, screen_size, screen_size_5);
  engine::Camera* cam = node()->GetComponentInChildren<engine::Camera>();
  if (cam == nullptr) cam = engine::Camera::main();
  // The view starts at the far size; screen_size keeps the close one.
  if (cam) cam->orthographicSize = screen_size_5;

  if (!Pebblekit::LoadingScene::isInit) {
    // Started without the gate scene: bring the audio manager and the one-time set-up along.
    if (node()->GetComponentInChildren<MediaManager>() == nullptr) {
      if (auto tpl = engine::Resources::LoadTemplate("Prefabs/MediaManager")) tpl->Instantiate(node());
    }
    Pebblekit::LoadingScene::InitGame();
  }
}

void GameManager::Start() {
  if (engine::World* w = engine::World::Current()) DigReplay::Get().SceneStarted(*w);
  // At the reference close size this is (1 + 0.2) * 240 = 288, and it shrinks as screen_size
  // grows. The far offset below grows instead: 11.6 gives 150, 23.2 gives 300.
  game_process_offset = (Pebblekit::CameraSizes::kReferenceClose / screen_size + 0.2f) * 240.f;
  game_process_offset_5 = screen_size_5 / 11.6f * 150.f;
  dollar_timer_text = "00:00:00";
  // Exactly one clock runs at a time. Both save, and isDollarCor records that the running one also
  // counts down.
  if (PlayerDataManager::isDollar) {
    isDollarCor = true;
    clock_ = StartCoroutine(DollarSecondFunction());
  } else {
    clock_ = StartCoroutine(SecondFunction());
  }
  if (engine::Node* n = node()->Find("UIManager/loading")) lad = n->GetComponent<LoadingAd>();
  if (lad == nullptr) engine::Log::Error("GameManager: no waiting overlay at UIManager/loading");
  if (SDKManager::instance) SDKManager::instance->LoadPage();
}

void GameManager::OnDestroy() {
  // A controller replaced by a later one must not end the scene the newer one is running.
  if (instance != this) return;
  DigReplay::Get().SceneEnded();
  instance = nullptr;
}

// The clocks call this about every five seconds, so the logout time stays recent without a clean
// exit.
void GameManager::SaveNow() { PlayerDataManager::SetLastLogoutTime(Now()); }

engine::Routine GameManager::SecondFunction() {
  for (;;) {
    co_await engine::Wait(5.f);
    SaveNow();
  }
}

engine::Routine GameManager::DollarSecondFunction() {
  for (;;) {
    co_await engine::Wait(1.f);
    // The loop goes on after the period is over: it still saves, and it picks up the countdown if
    // the period opens again.
    if (PlayerDataManager::isDollar) {
      dollar_timer_text = ClacFinishTime();
      // No text means the time has run out. The profile is told before the panels, so that they
      // refresh after the change.
      if (!dollar_timer_text) {
        PlayerDataManager::DollarOver();
        TellPanel("StartPanel", PanelCode(StartPanelMethod::DOLLAROVER));
        TellPanel("DollarPanel", PanelCode(DollarPanelMethod::DOLLAROVER));
      } else {
        TellPanel("StartPanel", PanelCode(StartPanelMethod::DOLLARTIMERTEXT));
        TellPanel("DollarPanel", PanelCode(DollarPanelMethod::DOLLARTIMERTEXT));
      }
    }
    second_count += 1;
    // Fires on every fifth one-second tick, the same pace as SecondFunction.
    if (second_count > 4) {
      second_count = 0;
      SaveNow();
    }
  }
}

std::optional<std::string> GameManager::ClacFinishTime() const {
  // Subtracted in 64 bits so that extreme stored times cannot overflow.
  const int64_t r = static_cast<int64_t>(PlayerDataManager::dollar_finish_time) - Now();
  if (r <= 0) return std::nullopt;
  char buf[32];
  // Hours are neither padded nor wrapped into days: 3725 seconds give 1:02:05, 90000 give
  // 25:00:00.
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(r / 3600),
                static_cast<long long>(r % 3600 / 60), static_cast<long long>(r % 60));
  return std::string(buf);
}

void GameManager::OpenDollar() {
  TellPanel("StartPanel", PanelCode(StartPanelMethod::OPENDOLLAR));
  // The wheel's sectors change only between digs: a wheel turning or a dig under way keeps
  // the ones it was drawn with, and the dig's end brings the cash sector in. Over the results
  // the next dig's wheel is rebuilt at once.
  if (isOnDig || isOnWheel)
    isResetTurntable = true;
  else
    TellPanel("GamePanel", JUDGETUNTABLE);
  // The plain clock is stopped before the countdown clock takes over its saving; with both
  // running, saves would double. The flag keeps a repeated opening from restarting the countdown.
  if (!isDollarCor) {
    clock_.Stop();
    clock_ = StartCoroutine(DollarSecondFunction());
    isDollarCor = true;
  }
}

void GameManager::StartGame() {
  // A second call during a dig changes nothing, so non_rate_count rises once per dig.
  if (isOnDig) return;
  // Set before the driller starts, so whatever it runs already sees the dig as under way.
  isOnDig = true;
  isOnWheel = false;
  if (PlayerManager::instance) PlayerManager::instance->StartGame();
  // Saturated: the count only ever compares against a small threshold, and a saved or replayed
  // value may sit at the top of its range.
  const int32_t n = PlayerDataManager::non_rate_count;
  PlayerDataManager::SetNonRateCount(n < std::numeric_limits<int32_t>::max() ? n + 1 : n);
}

void GameManager::GameOver() {
  isOnDig = false;
  // Applies a wheel change that OpenDollar held back, once, now that isOnDig is off.
  if (isResetTurntable) {
    isResetTurntable = false;
    TellPanel("GamePanel", JUDGETUNTABLE);
  }
}

// Reading uses the value up: a second call gives 0 until depth is set again.
int GameManager::GetDepth() {
  const int d = depth;
  depth = 0;
  return d;
}

// The up bonus is added to the lottery factor, not multiplied with it. With a line length of 100
// and lottery_oil 1 the result is 200, or 300 with the bonus. Fractions are cut off.
int GameManager::GetOil() {
  const float m = PlayerDataManager::GetOilUpCount() ? 2.f : 1.f;
  return static_cast<int>(static_cast<float>(PlayerDataManager::fish_line_length) * (lottery_oil + m));
}

// Same sum as GetOil, with the line strength and weight's own bonus and lottery factor.
int GameManager::GetWeight() {
  const float m = PlayerDataManager::GetWeightUpCount() ? 2.f : 1.f;
  return static_cast<int>(static_cast<float>(PlayerDataManager::fish_line_strength) * (lottery_weight + m));
}

int GameManager::GetGarbageProbability(int index) const {
  // From 100 on the value is fixed and the table is not read. Below that, a missing row is logged
  // and counts as 0.
  if (index >= 100) return 20;
  const Config_Probability* row = LoadConfigData::_Config_ProbabilityManager.GetData(index);
  if (row == nullptr) {
    engine::Log::Error("GameManager: no probability row {}", index);
    return 0;
  }
  return row->garbage_probability;
}

namespace {

// The album entry of an item id, or null when the id lies outside both lists.
const uint8_t* PictureOf(int id) {
  // The entry's index is the id's distance from the first id of its kind, so kFirstRare + 2 is
  // rare entry 2. The pointer leads into the profile's own list and holds only until that list is
  // resized.
  if (ItemIds::IsRare(id)) {
    const size_t i = static_cast<size_t>(id - ItemIds::kFirstRare);
    return i < PlayerDataManager::rare_item_picture.size() ? &PlayerDataManager::rare_item_picture[i] : nullptr;
  }
  if (id >= ItemIds::kFirstNormal && id <= 9999) {
    const size_t i = static_cast<size_t>(id - ItemIds::kFirstNormal);
    return i < PlayerDataManager::normal_item_picture.size() ? &PlayerDataManager::normal_item_picture[i] : nullptr;
  }
  return nullptr;
}

}  // namespace

void GameManager::JudgeIsNew(int id) {
  if (new_fish.ContainsKey(id)) return;
  const uint8_t* picture = PictureOf(id);
  // An entry of 0 means the item is not in the album yet. Ids without an entry are ignored, and
  // repeated finds are stopped above.
  if (picture != nullptr && *picture == 0) new_fish.Add(id, 1);
}

// Returns 0 when none are left. RegisterNewFish must run first, because an id taken out here is no
// longer there for it to register.
int GameManager::GetANewFish() {
  if (new_fish.Count() == 0) return 0;
  const int id = (*new_fish.begin()).first;
  new_fish.Remove(id);
  return id;
}

void GameManager::RegisterNewFish() {
  // Works on a copy of the keys, so a panel handler that changes new_fish cannot upset the loop.
  // The ids stay in new_fish for GetANewFish.
  std::vector<int32_t> ids = new_fish.Keys().ToVector();
  for (int32_t id : ids) {
    // An id still pending from an earlier dig (its new-item screen not shown yet) is registered
    // already: an entry only moves forward, and the album award is paid once.
    const uint8_t* picture = PictureOf(id);
    if (picture == nullptr || *picture != 0) continue;
    if (ItemIds::IsRare(id))
      PlayerDataManager::RefreshGoldenPicture(id - ItemIds::kFirstRare, 1);
    else
      PlayerDataManager::RefreshNormalPicture(id - ItemIds::kFirstNormal, 1);
    // Stops at the top of the range instead of overflowing.
    if (PlayerDataManager::new_fish_count < std::numeric_limits<int32_t>::max()) PlayerDataManager::new_fish_count += 1;
    TellPanel("CollectionPanel", PanelCode(CollectionPanelMethod::REFRESH), {std::any(id)});
  }
}

void GameManager::OpenLoadad() {
  // lad is null when Start found no overlay; opening and closing then do nothing.
  if (lad) lad->node()->SetActive(true);
}

void GameManager::CloseLoadAd() {
  if (lad) lad->CloseLoading();
}
