#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "framework/PanelBase.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// The offline award: the coins earned while the game was closed, taken only by a rewarded video
// that multiplies them, then shown as a burst of coins flying to the home screen's counter.
// Closing keeps the award for later.
class TreasureChestPanel : public Pebblekit::PanelBase {
 public:
  engine::Node* bg = nullptr;
  int32_t multiple = 2;
  int64_t temp_coin = 0;
  engine::Text* multiple_text = nullptr;
  engine::Text* coin_text = nullptr;
  std::vector<engine::Node*> coins;
  // Set in the layout ("start_coin_transform": a path below the panel): where the coins fly.
  engine::Node* start_coin_transform = nullptr;

  static constexpr float kBurstRadius = 400.f;

  void Load(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
  void InitPanel() override;
  // Every show: the amounts written again and the content grows in.
  void OnEnable() override;

  void OnBtnGetClick();
  void ShowCoinAnim();

  // The payout multiplier for an award multiple: odd ones are raised by 1; never below 2, so a
  // missing multiple cannot turn a watched video into a lost award.
  static int32_t EvenMultiple(int32_t award_multiple);
  // Offline seconds × income per minute ÷ 60, in 64 bits so large incomes do not wrap.
  static int64_t BaseAmount(int32_t seconds, int32_t income_per_minute);

  // Coins of the burst still in flight (tests).
  int coins_in_flight() const { return in_flight_; }

 private:
  void Refresh();
  void Close();
  void OnVideoSuccess();
  void FlyCoin(int i);
  // The content shrinks away, then the home screen takes over, or the coins burst out.
  engine::Routine ShrinkThenHome();
  engine::Routine ShrinkThenBurst();
  // One coin: out from the panel, a half turn, then home to the counter.
  engine::Routine CoinFlight(engine::Node* coin, engine::Vec3 out);
  void OnFirstCoinHome();
  void ResetCoin(engine::Node* coin);
  void SetChestOpen(bool open);

  engine::Image* dim_ = nullptr;
  engine::Node* chest_closed_ = nullptr;
  engine::Node* chest_open_ = nullptr;
  engine::Node* coins_parent_ = nullptr;
  int in_flight_ = 0;
  bool first_coin_home_ = false;
};
