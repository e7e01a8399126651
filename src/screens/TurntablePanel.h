#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tween.h"
#include "framework/LotteryItem.h"
#include "framework/PanelBase.h"

namespace engine {
class Image;
class Routine;
class Text;
}  // namespace engine
class Config_Lottery;

// The prize wheel of three stages: a free spin on five segments, then two video spins on four
// and three. Each spin draws a segment by the lottery table's weights for the stage, turns the
// wheel until that segment rests under the pointer, blinks it and grants its prize.
class TurntablePanel : public Pebblekit::PanelBase {
 public:
  // The name it has in the scenes, and registers under with the navigator.
  static constexpr const char* kPanelName = "TurntablePanel";

  // Prize ids of the lottery table.
  enum Prize : int32_t { OIL_UP = 2001, GOLD_PACKAGE = 2002, COINS = 2003, WEIGHT_UP = 2004, GOLDEN_DRILL = 2005 };

  // The wheel that turns; the three stages' dividers below it and their highlights.
  engine::Node* turntable = nullptr;
  std::array<engine::Node*, 3> divider_bars{};
  engine::Image* tlit_1 = nullptr;
  engine::Image* tlit_2 = nullptr;
  engine::Image* tlit_3 = nullptr;
  engine::Node* btn_get = nullptr;
  engine::Node* btn_video_get = nullptr;
  engine::Node* btn_close = nullptr;
  // The result popup "Get" and its parts.
  engine::Node* get_panel = nullptr;
  engine::Node* oil_icon = nullptr;
  engine::Node* gold_package_icon = nullptr;
  engine::Node* coin_icon = nullptr;
  engine::Node* weight_icon = nullptr;
  engine::Node* drill_icon = nullptr;
  engine::Text* count_text = nullptr;
  // Set in the layout under "stage": one mark per spin of the cycle, greyed once spent.
  std::array<engine::Image*, 3> stage_dots{};
  std::vector<Pebblekit::LotteryItem> item_list;

  static constexpr float kSpinSeconds = 5.f;
  static constexpr float kBlinkSeconds = 0.3f;
  static constexpr int kBlinkSteps = 5;
  static constexpr float kTickSeconds = 0.2f;
  static constexpr int kMaxTicks = 7;

  void InitPanel() override;
  void OnEnable() override;

  // Hides the popup, resets the wheel and shows the current stage's dividers and spin button.
  void ShowStage();
  void OnLotteryByFree();
  void OnLotteryByVideo();
  void GetAward(int32_t id);
  void OnReturnClick();
  void OnCloseClick();

  // Rules, kept pure for the tests
  static int32_t SegmentCount(int32_t stage);
  static int32_t SegmentAngle(int32_t stage);
  // The wheel's segments for a stage: every row in table order with the stage's weight and prize.
  static std::vector<Pebblekit::LotteryItem> BuildItemList(const std::vector<const Config_Lottery*>& rows,
                                                           int32_t stage);
  // The free spin's segment of r: min <= r < max. Null when none.
  static const Pebblekit::LotteryItem* FindFreeSegment(const std::vector<Pebblekit::LotteryItem>& list, int32_t r);
  // A video spin's segment of r: min <= r <= max, so a boundary belongs to the earlier row; a row
  // of weight 0 is never drawn, not even when it comes first.
  static const Pebblekit::LotteryItem* FindVideoSegment(const std::vector<Pebblekit::LotteryItem>& list, int32_t r);
  // Where the wheel comes to rest, before taking it modulo 360: offset is -b at stage 0, c later.
  static float TargetAngle(int32_t stage, int32_t segment, int32_t offset) {
    return static_cast<float>(SegmentAngle(stage) * segment + offset - 1800);
  }
  // The landing offset's bounds for a stage.
  static std::pair<int32_t, int32_t> OffsetRange(int32_t stage);
  // The coins of a coin prize for the current profile (0 for another prize).
  static int64_t PrizeCoins(int32_t id);
  // The label a prize shows on its segment and in the popup; empty for an unknown prize.
  static std::string PrizeLabel(int32_t id);
  // The icon sprite path of a prize; empty for an unknown prize.
  static std::string PrizeSprite(int32_t id);

  // The last spin: segment drawn, its prize, and whether a spin runs now. Exposed for the tests.
  int32_t last_segment() const { return last_segment_; }
  int32_t last_prize() const { return last_prize_; }
  float last_target() const { return last_target_; }
  bool spinning() const { return spinning_; }
  int ticks() const { return ticks_; }

 private:
  void BindStages();
  void BindPopup();
  void FillSegments(int32_t stage);
  engine::Image* Tlit(int32_t stage) const;
  std::vector<const Config_Lottery*> Rows() const;
  void Spin(int32_t stage, int32_t segment, int32_t prize, float target);
  engine::Routine SpinToPrize(int32_t stage, int32_t segment, int32_t prize, float target);
  void PlayTick();
  void ShowPopup();
  void ShowSpinReady(bool ready);
  void PlayAudio(const std::string& name);

  int32_t last_segment_ = -1;
  int32_t last_prize_ = 0;
  float last_target_ = 0;
  bool spinning_ = false;
  float tick_timer_ = 0;
  int ticks_ = 0;
};
