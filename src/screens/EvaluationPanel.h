#pragma once

#include <vector>

#include "framework/PanelBase.h"

namespace engine {
class Image;
}  // namespace engine

// The rating request of the cash event: rating opens the store page and, a second later,
// offers the rating bonus on the cash pop-up; closing clears any pending cash amount.
class EvaluationPanel : public Pebblekit::PanelBase {
 public:
  engine::Node* bg = nullptr;

  static constexpr float kRateDelay = 1.f;
  static constexpr float kRateBonus = 0.99f;
  // dollar_scene of a cash amount that came from rating.
  static constexpr int kRateDollarScene = 1;

  void InitPanel() override;
  // Every show: the content grows in.
  void OnEnable() override;

  void OnRateFinish();

 private:
  void Close();
  void Rate();

  engine::Image* dim_ = nullptr;
  std::vector<engine::Node*> stars_;
};
