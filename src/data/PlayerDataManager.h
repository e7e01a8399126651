#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/ItemIds.h"
#include "data/ProfileKeys.h"
#include "data/ProfileState.h"
#include "framework/ArchivingBase.h"
#include "framework/Map.h"

class Config_Level;

namespace engine {
class Sprite;
class Template;
}  // namespace engine

// Everything the game remembers about the player, for the life of the process. InitPlayerData
// reads it once; afterwards every change goes through an operation here that writes its key.
class PlayerDataManager : public Pebblekit::ArchivingBase {
 public:
  // The whole profile; ResetForTests puts it back to a value-initialised one.
  static inline ProfileState state;

  // Each value of the profile by its own name, as the game reads and writes it.
  static inline int64_t& coin = state.coin;
  static inline int32_t& teach_process = state.teach_process;
  static inline int32_t& best_depth = state.best_depth;
  static inline int64_t& best_coin = state.best_coin;
  static inline bool& isVibrate = state.isVibrate;
  static inline bool& isAudio = state.isAudio;
  static inline int32_t& create_time = state.create_time;
  static inline int32_t& last_logout_time = state.last_logout_time;
  static inline int32_t& logout_award_time = state.logout_award_time;
  static inline int32_t& current_selsetor_role = state.current_selsetor_role;
  static inline uint16_t& golden_robot_count = state.golden_robot_count;
  static inline uint16_t& boom_robot_count = state.boom_robot_count;
  static inline uint16_t& wind_robot_count = state.wind_robot_count;
  static inline int32_t& auto_count = state.auto_count;
  static inline int32_t& item_oil_up_count = state.item_oil_up_count;
  static inline int32_t& item_weight_up_count = state.item_weight_up_count;
  static inline int32_t& item_golden_drill_count = state.item_golden_drill_count;
  static inline int32_t& fish_line_strength_level = state.fish_line_strength_level;
  static inline int32_t& fish_line_length_level = state.fish_line_length_level;
  static inline int32_t& offline_income_level = state.offline_income_level;
  static inline std::vector<uint8_t>& normal_item_picture = state.normal_item_picture;
  static inline std::vector<uint8_t>& rare_item_picture = state.rare_item_picture;
  static inline int32_t& level_coin_mutiple_progress = state.level_coin_mutiple_progress;
  static inline int32_t& rare_item_process = state.rare_item_process;
  static inline int32_t& dollar_finish_time = state.dollar_finish_time;
  static inline float& current_dollar = state.current_dollar;
  static inline bool& isFirstShare = state.isFirstShare;
  static inline bool& isFirstRate = state.isFirstRate;
  static inline int32_t& non_rate_count = state.non_rate_count;
  static inline int32_t& turntable_process = state.turntable_process;
  static inline int64_t& turntable_time = state.turntable_time;
  static inline int32_t& fish_line_length = state.fish_line_length;
  static inline int32_t& fish_line_strength = state.fish_line_strength;
  static inline int32_t& offline_income = state.offline_income;
  static inline bool& has_golden_robot = state.has_golden_robot;
  static inline bool& has_boom_robot = state.has_boom_robot;
  static inline bool& has_wind_robot = state.has_wind_robot;
  static inline uint16_t& taitan_robot_count = state.taitan_robot_count;
  static inline bool& has_taitan_robot = state.has_taitan_robot;
  static inline bool& isDollar = state.isDollar;
  static inline int32_t& dollar_bottom = state.dollar_bottom;
  static inline int32_t& level_coin_mutiple = state.level_coin_mutiple;
  static inline int32_t& max_item_id = state.max_item_id;
  static inline int32_t& max_normal_item_id = state.max_normal_item_id;
  static inline int32_t& max_rare_item_id = state.max_rare_item_id;
  static inline int32_t& new_fish_count = state.new_fish_count;
  static inline int32_t& non_dollar_count = state.non_dollar_count;

  // Registries filled at start-up
  static inline std::vector<std::vector<int32_t>> item_create_list;
  static inline Pebblekit::Map<std::string, std::shared_ptr<const engine::Template>> normal_items;
  static inline Pebblekit::Map<std::string, std::shared_ptr<const engine::Template>> rare_items;
  static inline Pebblekit::Map<int32_t, std::shared_ptr<engine::Sprite>> item_icon;

  static constexpr int32_t kMaxLogoutAward = 43200;
  static constexpr int32_t kDollarDuration = 2592000;
  static constexpr int32_t kTurntableWait = 300;
  // Robots are numbered 1 to this.
  static constexpr int32_t kRobotCount = 5;

  // Profile store
  static void InitPlayerData();
  static void GetCoin();
  static void GetTeach();
  static void GetRecord();
  static void GetOption();
  static void GetTimeData();
  static void GetRoleData();
  static void GetAutoCount();
  static void GetItemCount();
  static void GetLevelData();
  static void GetRareItemCount();
  static void GetTurntableProcess();

  // A value of the key table read into its field, and written from it. A value read with a
  // fallback other than the table's gives its own (the clocks' "now").
  template <typename T>
  static void Load(const SavedValue<T>& value) {
    Load(value, value.fallback);
  }
  template <typename T>
  static void Load(const SavedValue<T>& value, T fallback) {
    state.*value.field = Read(value.key, fallback);
  }
  static void Load(const SavedFlag& flag);
  template <typename T>
  static bool Save(const SavedValue<T>& value) {
    return SaveData(value.key, state.*value.field);
  }
  static bool Save(const SavedFlag& flag);
  static bool Save(const SavedList& list);
  static bool Save(const SavedMarker& marker) { return SaveData(marker.key, marker.value); }

  // A change that writes several keys at once (a price and what it buys, a prize and the spin
  // that won it) saved in one commit. When that commit fails nothing of it happened: every value
  // here and in the lifetime figures is put back as it was, as on the disk. False then. On a store
  // that cannot be written at all (read-only) the change stands in memory, as every change does.
  static bool Commit(const std::function<void()>& change);

  // Progression
  static bool ChangeCoin(int64_t value);
  static bool SetBestDepth(int32_t value);
  static bool SetBestCoin(int64_t value);
  static void UpgradeLineLength();
  static void UpgradeLineStrength();
  static void UpgradeOfflineIncome();
  static int32_t GetMaxLevelCoinMutiple();
  static int32_t GetLevelCoinMutiple();
  static void RefreshCoinMutiple(bool clear = false);
  static void ChangeTurntableProcess();
  static void ResetTurntableProcess();
  static void SetOilUpCount(int32_t value);
  static void SetWeightUpCount(int32_t value);
  static void SetGoldenDrillCount(int32_t value);
  static bool GetOilUpCount();
  static bool GetWeightUpCount();
  static bool GetGoldenDrillCount();
  static void SetAutoCount(int32_t value);
  static void GetRole2();
  static void GetRole3();
  static void GetRole4();
  static void GetRole5();
  static void SetCurrentRole(int32_t value);
  static void SetRareItemCount(int32_t value);
  static void FinishATeach();
  static void ChangeVibrate();
  static void ChangeAudio();
  static void SetLastLogoutTime(int32_t time);
  static void ResetLogoutAwardTime();
  static void OpenDollar();
  static void GetCurrentDollar();
  static void SaveCurrentDollar(float value);
  // A cash amount in whole cents, rounded as the player sees it ("$3.00"). Every threshold on
  // the balance compares these: a sum of float tenths such as 30 x 0.10 lands a hair under 3.
  static int32_t DollarCents(float dollars);
  static void DollarOver();
  static void SetIsFirstShare();
  static void SetIsFirstRate();
  static void SetNonRateCount(int32_t value);
  // The install-attribution conversion data (JSON object text): "Non-organic" opens the cash event.
  static bool OnConversionData(const std::string& json);

  // Album
  static void GetFishPicture();
  static void RefreshNormalPicture(int32_t index, uint8_t state);
  static void RefreshGoldenPicture(int32_t index, uint8_t state);
  // The icon of an item id; nullptr (and an information line "<id>--->") when there is none.
  static std::shared_ptr<engine::Sprite> GetItemIcon(int32_t id);
  static std::string PictureText(const std::vector<uint8_t>& list);

  // Tests: every value back to its state at process start, registries and callbacks emptied.
  static void ResetForTests();

 private:
  // The archive read of each saved type.
  static int64_t Read(const char* key, int64_t fallback) { return GetLongData(key, fallback); }
  static int32_t Read(const char* key, int32_t fallback) { return GetIntData(key, fallback); }
  static uint16_t Read(const char* key, uint16_t fallback) { return GetUshortData(key, fallback); }
  static float Read(const char* key, float fallback) { return GetFloatData(key, fallback); }
  static int32_t Now();
  static void RefreshRobots();
  // The level's row; past the table's ends, the nearest row (none only for an empty table).
  static const Config_Level* LevelRow(int32_t level);
};
