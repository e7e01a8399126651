#pragma once

#include <cstdint>
#include <vector>

#include "data/ProfileState.h"

// A profile value saved under its own key: the field that holds it and the default its first
// read stores.
template <typename T>
struct SavedValue {
  const char* key;
  T ProfileState::*field;
  T fallback;
};

// A flag saved as the number 1 or 0; it is on when the stored number is `on`, which is also
// what its first read stores.
struct SavedFlag {
  const char* key;
  bool ProfileState::*field;
  int32_t on;
};

// An album list: one small number per item row, saved as comma-separated text.
struct SavedList {
  const char* key;
  std::vector<uint8_t> ProfileState::*field;
};

// A key that only marks something as having happened, by being there.
struct SavedMarker {
  const char* key;
  const char* value;
};

// The keys of the saved profile. They are the saved format: a key changed here loses its value
// in every profile saved before.
struct ProfileKeys {
  static constexpr SavedValue<int64_t> coin{"1101", &ProfileState::coin, 1000};
  static constexpr SavedValue<int32_t> teach_process{"teach", &ProfileState::teach_process, 0};
  static constexpr SavedValue<int32_t> best_depth{"bdpth", &ProfileState::best_depth, 0};
  static constexpr SavedValue<int64_t> best_coin{"bcoin", &ProfileState::best_coin, 0};
  static constexpr SavedFlag isVibrate{"vibrate", &ProfileState::isVibrate, 1};
  static constexpr SavedFlag isAudio{"audio", &ProfileState::isAudio, 1};
  // The two clocks' first read stores the time of that read, not the fallback.
  static constexpr SavedValue<int32_t> create_time{"301", &ProfileState::create_time, 0};
  static constexpr SavedValue<int32_t> last_logout_time{"1204", &ProfileState::last_logout_time, 0};
  static constexpr SavedValue<int32_t> logout_award_time{"1205", &ProfileState::logout_award_time, 0};
  static constexpr SavedValue<int32_t> current_selsetor_role{"current_selsetor_role",
                                                             &ProfileState::current_selsetor_role, 1};
  static constexpr SavedValue<uint16_t> golden_robot_count{"pphgr", &ProfileState::golden_robot_count, 0};
  static constexpr SavedValue<uint16_t> boom_robot_count{"pphbr", &ProfileState::boom_robot_count, 0};
  static constexpr SavedValue<uint16_t> wind_robot_count{"pphwr", &ProfileState::wind_robot_count, 0};
  static constexpr SavedValue<int32_t> auto_count{"autocount", &ProfileState::auto_count, 3};
  static constexpr SavedValue<int32_t> item_oil_up_count{"iouc", &ProfileState::item_oil_up_count, 0};
  static constexpr SavedValue<int32_t> item_weight_up_count{"iwuc", &ProfileState::item_weight_up_count, 0};
  static constexpr SavedValue<int32_t> item_golden_drill_count{"igdc", &ProfileState::item_golden_drill_count, 0};
  static constexpr SavedValue<int32_t> fish_line_strength_level{"1201", &ProfileState::fish_line_strength_level, 1};
  static constexpr SavedValue<int32_t> fish_line_length_level{"1202", &ProfileState::fish_line_length_level, 1};
  static constexpr SavedValue<int32_t> offline_income_level{"1203", &ProfileState::offline_income_level, 1};
  static constexpr SavedList normal_item_picture{"f01", &ProfileState::normal_item_picture};
  static constexpr SavedList rare_item_picture{"f02", &ProfileState::rare_item_picture};
  static constexpr SavedValue<int32_t> level_coin_mutiple_progress{"lcm", &ProfileState::level_coin_mutiple_progress,
                                                                   0};
  static constexpr SavedValue<int32_t> rare_item_process{"ribzc", &ProfileState::rare_item_process, 0};
  // The cash event: its keys are first written when it opens.
  static constexpr SavedMarker dollar_marker{"9526", "1"};
  // First read: the time of that read plus the event's length, not the fallback.
  static constexpr SavedValue<int32_t> dollar_finish_time{"dt", &ProfileState::dollar_finish_time, 0};
  static constexpr SavedValue<float> current_dollar{"dv", &ProfileState::current_dollar, 0.0f};
  static constexpr SavedFlag isFirstShare{"ifs", &ProfileState::isFirstShare, 0};
  static constexpr SavedFlag isFirstRate{"ifr", &ProfileState::isFirstRate, 0};
  static constexpr SavedValue<int32_t> non_rate_count{"non-eva", &ProfileState::non_rate_count, 0};
  static constexpr SavedValue<int32_t> turntable_process{"tpp", &ProfileState::turntable_process, 0};
  static constexpr SavedValue<int64_t> turntable_time{"ttp", &ProfileState::turntable_time, 0};

  // Calls visit with every entry above, in this order.
  template <typename Visit>
  static constexpr void ForEach(Visit&& visit) {
    visit(coin);
    visit(teach_process);
    visit(best_depth);
    visit(best_coin);
    visit(isVibrate);
    visit(isAudio);
    visit(create_time);
    visit(last_logout_time);
    visit(logout_award_time);
    visit(current_selsetor_role);
    visit(golden_robot_count);
    visit(boom_robot_count);
    visit(wind_robot_count);
    visit(auto_count);
    visit(item_oil_up_count);
    visit(item_weight_up_count);
    visit(item_golden_drill_count);
    visit(fish_line_strength_level);
    visit(fish_line_length_level);
    visit(offline_income_level);
    visit(normal_item_picture);
    visit(rare_item_picture);
    visit(level_coin_mutiple_progress);
    visit(rare_item_process);
    visit(dollar_marker);
    visit(dollar_finish_time);
    visit(current_dollar);
    visit(isFirstShare);
    visit(isFirstRate);
    visit(non_rate_count);
    visit(turntable_process);
    visit(turntable_time);
  }
};
