#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "framework/Map.h"

class LoadingAd;
class ProfileEvents;

// The game controller at the root of the game scene: camera sizes, the dig flag, the clock that
// saves the last-seen time (and counts down the cash event), the registry of first finds of a
// dig, and a few values the screens share.
class GameManager : public engine::Component {
 public:
  static inline GameManager* instance = nullptr;

  float screen_size = 0;
  float screen_size_5 = 0;
  float game_process_offset = 0;
  float game_process_offset_5 = 0;
  bool isOnDig = false;
  // Set by the in-game screen from its pre-dig wheel's show to the dig's start.
  bool isOnWheel = false;
  // Null once the cash event has run out.
  std::optional<std::string> dollar_timer_text = "00:00:00";
  float get_dollar = 0;
  Pebblekit::Map<int32_t, uint8_t> new_fish;
  float lottery_oil = 0;
  float lottery_weight = 0;
  int32_t second_count = 0;
  bool isDollarCor = false;
  LoadingAd* lad = nullptr;
  int32_t depth = 0;
  int32_t dollar_scene = 0;
  bool isResetTurntable = false;

  // Creation: publishes the controller and sizes the camera from the screen's shape.
  void Awake() override;
  // First frame: gauge offsets, one of the two clocks, the waiting overlay, an interstitial preload.
  void Start() override;
  void OnDestroy() override;

  void StartGame();
  void GameOver();
  int GetOil();
  int GetWeight();
  int GetGarbageProbability(int index) const;

  void JudgeIsNew(int id);
  bool JudgeHasNew() const { return new_fish.Count() > 0; }
  int GetANewFish();
  void RegisterNewFish();

  // Time left in the cash event as "h:mm:ss"; none once it is over.
  std::optional<std::string> ClacFinishTime() const;
  void OpenDollar();

  void SetDepth(int index) { depth = index * 10; }
  int GetDepth();

  void OpenLoadad();
  void CloseLoadAd();

  // Screen shape in pixels (width, height) that the camera sizes follow.
  static void SizeCamera(float width_px, float height_px, float& size3, float& size5);
  // The profile's news for the controller of the game scene that is up (none between scenes).
  static ProfileEvents& ProfileListener();

 private:
  engine::Routine SecondFunction();
  engine::Routine DollarSecondFunction();
  void SaveNow();

  engine::RoutineHandle clock_;
};
