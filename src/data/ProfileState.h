#pragma once

#include <cstdint>
#include <vector>

#include "data/ItemIds.h"

// Everything the profile holds while the process runs. A value-initialised one is the state at
// process start, before the saved profile is read.
struct ProfileState {
  // Saved values (each under its key in ProfileKeys)
  int64_t coin = 0;
  int32_t teach_process = 0;
  int32_t best_depth = 0;
  int64_t best_coin = 0;
  bool isVibrate = false;
  bool isAudio = false;
  int32_t create_time = 0;
  int32_t last_logout_time = 0;
  int32_t logout_award_time = 0;
  int32_t current_selsetor_role = 0;
  uint16_t golden_robot_count = 0;
  uint16_t boom_robot_count = 0;
  uint16_t wind_robot_count = 0;
  int32_t auto_count = 0;
  int32_t item_oil_up_count = 0;
  int32_t item_weight_up_count = 0;
  int32_t item_golden_drill_count = 0;
  int32_t fish_line_strength_level = 0;
  int32_t fish_line_length_level = 0;
  int32_t offline_income_level = 0;
  std::vector<uint8_t> normal_item_picture;
  std::vector<uint8_t> rare_item_picture;
  int32_t level_coin_mutiple_progress = 0;
  int32_t rare_item_process = 0;
  int32_t dollar_finish_time = 0;
  float current_dollar = 0.0f;
  bool isFirstShare = false;
  bool isFirstRate = false;
  int32_t non_rate_count = 0;
  int32_t turntable_process = 0;
  int64_t turntable_time = 0;

  // Derived values, never saved
  int32_t fish_line_length = 0;
  int32_t fish_line_strength = 0;
  int32_t offline_income = 0;
  bool has_golden_robot = false;
  bool has_boom_robot = false;
  bool has_wind_robot = false;
  uint16_t taitan_robot_count = 0;
  bool has_taitan_robot = false;
  bool isDollar = false;
  int32_t dollar_bottom = 0;
  int32_t level_coin_mutiple = 0;
  int32_t max_item_id = ItemIds::kFirstNormal;
  int32_t max_normal_item_id = ItemIds::kFirstNormal;
  int32_t max_rare_item_id = ItemIds::kFirstNormal;

  // This run only
  int32_t new_fish_count = 0;
  int32_t non_dollar_count = 0;
};
