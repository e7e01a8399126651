#include "data/PlayerDataManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/ItemIds.h"
#include "data/LifetimeStats.h"
#include "data/LoadConfigData.h"
#include "data/ProfileAnalytics.h"
#include "data/ProfileEvents.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "framework/LocalConfigManager.h"
#include "framework/TimeTools.h"

namespace {

std::vector<std::string> SplitText(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// An album entry; a piece that is not a byte counts as not found.
uint8_t ParseEntry(const std::string& piece, bool& ok) {
  int32_t v = 0;
  if (Pebblekit::LocalConfigManager::ParseInt32(piece, v) && v >= 0 && v <= 255) return static_cast<uint8_t>(v);
  ok = false;
  return 0;
}

uint16_t AddFragment(uint16_t count) { return count == std::numeric_limits<uint16_t>::max() ? count : count + 1; }

}  // namespace

int32_t PlayerDataManager::Now() { return static_cast<int32_t>(Pebblekit::TimeTools::GetCurrentTimestamp(false)); }

void PlayerDataManager::InitPlayerData() {
  GetCoin();
  GetTeach();
  GetRecord();
  GetOption();
  GetTimeData();
  GetRoleData();
  GetAutoCount();
  GetItemCount();
  GetLevelData();
  GetFishPicture();
  GetRareItemCount();
  GetCurrentDollar();
  GetTurntableProcess();
  GetLevelCoinMutiple();
}

void PlayerDataManager::GetCoin() {
  coin = GetLongData("1101", 1000);
  // A negative balance would make ChangeCoin refuse every credit for ever.
  if (coin < 0) {
    engine::Log::Error("stored coins {} are below 0: repaired to 0", coin);
    coin = 0;
    SaveData("1101", coin);
  }
}

void PlayerDataManager::GetTeach() { teach_process = GetIntData("teach", 0); }

void PlayerDataManager::GetRecord() {
  best_depth = GetIntData("bdpth", 0);
  best_coin = GetLongData("bcoin", 0);
}

void PlayerDataManager::GetOption() {
  isVibrate = GetIntData("vibrate", 1) == 1;
  isAudio = GetIntData("audio", 1) == 1;
}

void PlayerDataManager::GetTimeData() {
  const int32_t now = Now();
  create_time = GetIntData("301", now);
  last_logout_time = GetIntData("1204", now);
  // A clock that went backwards gives no time away, never a negative one.
  const int64_t away = std::max<int64_t>(0, static_cast<int64_t>(now) - last_logout_time);
  const int64_t owed = static_cast<int64_t>(GetIntData("1205", 0)) + away;
  // A negative stored award (a damaged value) owes nothing rather than a debt.
  logout_award_time = static_cast<int32_t>(std::clamp<int64_t>(owed, 0, kMaxLogoutAward));
  SaveData("1205", logout_award_time);
}

void PlayerDataManager::GetRoleData() {
  current_selsetor_role = GetIntData("current_selsetor_role", 1);
  if (current_selsetor_role < 1 || current_selsetor_role > kRobotCount) {
    engine::Log::Error("stored robot {} is not one of 1 to {}: repaired to 1", current_selsetor_role, kRobotCount);
    current_selsetor_role = 1;
    SaveData("current_selsetor_role", current_selsetor_role);
  }
  golden_robot_count = GetUshortData("pphgr", 0);
  boom_robot_count = GetUshortData("pphbr", 0);
  wind_robot_count = GetUshortData("pphwr", 0);
  RefreshRobots();
}

void PlayerDataManager::GetAutoCount() { auto_count = GetIntData("autocount", 3); }

void PlayerDataManager::GetItemCount() {
  item_oil_up_count = GetIntData("iouc", 0);
  item_weight_up_count = GetIntData("iwuc", 0);
  item_golden_drill_count = GetIntData("igdc", 0);
}

const Config_Level* PlayerDataManager::LevelRow(int32_t level) {
  const auto& m = LoadConfigData::_Config_LevelManager;
  if (const Config_Level* row = m.GetData(level)) return row;
  const auto& list = m.GetList();
  if (list.empty()) return nullptr;
  return level < list.front()->id ? list.front().get() : list.back().get();
}

void PlayerDataManager::GetLevelData() {
  fish_line_strength_level = GetIntData("1201", 1);
  fish_line_length_level = GetIntData("1202", 1);
  offline_income_level = GetIntData("1203", 1);
  const Config_Level* length = LevelRow(fish_line_length_level);
  const Config_Level* strength = LevelRow(fish_line_strength_level);
  const Config_Level* income = LevelRow(offline_income_level);
  fish_line_length = length ? length->oil_capacity : 0;
  fish_line_strength = strength ? strength->loading_capacity : 0;
  offline_income = income ? income->offline_income : 0;
}

void PlayerDataManager::GetRareItemCount() { rare_item_process = GetIntData("ribzc", 0); }

void PlayerDataManager::GetTurntableProcess() {
  turntable_process = GetIntData("tpp", 0);
  turntable_time = GetLongData("ttp", 0);
}

namespace {

#define DELVORA_PROFILE_VALUES(X)                                                                              \
  X(coin) X(teach_process) X(best_depth) X(best_coin) X(isVibrate) X(isAudio) X(create_time)                  \
  X(last_logout_time) X(logout_award_time) X(current_selsetor_role) X(golden_robot_count) X(boom_robot_count) \
  X(wind_robot_count) X(auto_count) X(item_oil_up_count) X(item_weight_up_count) X(item_golden_drill_count)   \
  X(fish_line_strength_level) X(fish_line_length_level) X(offline_income_level) X(normal_item_picture)        \
  X(rare_item_picture) X(level_coin_mutiple_progress) X(rare_item_process) X(dollar_finish_time)              \
  X(current_dollar) X(isFirstShare) X(isFirstRate) X(non_rate_count) X(turntable_process) X(turntable_time)  \
  X(fish_line_length) X(fish_line_strength) X(offline_income) X(has_golden_robot) X(has_boom_robot)           \
  X(has_wind_robot) X(taitan_robot_count) X(has_taitan_robot) X(isDollar) X(dollar_bottom)                    \
  X(level_coin_mutiple) X(max_item_id) X(max_normal_item_id) X(max_rare_item_id) X(new_fish_count)            \
  X(non_dollar_count)
#define DELVORA_STATS_VALUES(X)                                                                                \
  X(digs) X(deepest) X(best_haul) X(coins_earned) X(coins_spent) X(normal_items) X(golden_items)              \
  X(golden_rushes) X(revives) X(seconds_played) X(recent)

// Every value of the profile and the lifetime figures, as they were before a change.
struct ProfileCopy {
#define DELVORA_FIELD(name) decltype(PlayerDataManager::name) name = PlayerDataManager::name;
  DELVORA_PROFILE_VALUES(DELVORA_FIELD)
#undef DELVORA_FIELD
#define DELVORA_FIELD(name) decltype(LifetimeStats::name) stats_##name = LifetimeStats::name;
  DELVORA_STATS_VALUES(DELVORA_FIELD)
#undef DELVORA_FIELD

  void Restore() const {
#define DELVORA_PUT(name) PlayerDataManager::name = name;
    DELVORA_PROFILE_VALUES(DELVORA_PUT)
#undef DELVORA_PUT
#define DELVORA_PUT(name) LifetimeStats::name = stats_##name;
    DELVORA_STATS_VALUES(DELVORA_PUT)
#undef DELVORA_PUT
  }
};

#undef DELVORA_PROFILE_VALUES
#undef DELVORA_STATS_VALUES

}  // namespace

bool PlayerDataManager::Commit(const std::function<void()>& change) {
  if (!engine::PrefStore::Current().Writable()) {
    change();
    return true;
  }
  const ProfileCopy before;
  engine::PrefStore::Transaction transaction;
  change();
  if (transaction.Commit()) return true;
  before.Restore();
  engine::Log::Error("a change of the profile could not be saved, so it was undone: {}",
                     engine::PrefStore::Current().write_error());
  return false;
}

bool PlayerDataManager::ChangeCoin(int64_t value) {
  int64_t result = 0;
  if (__builtin_add_overflow(coin, value, &result)) {
    if (value < 0) return false;
    result = std::numeric_limits<int64_t>::max();
  }
  if (result < 0) return false;
  const int64_t change = result - coin;
  coin = result;
  // The balance and the lifetime figures it feeds land together. A credit that cannot be saved
  // stays in memory and goes with the next write of the balance.
  engine::PrefStore::Transaction transaction;
  SaveData("1101", coin);
  LifetimeStats::CountCoins(change);
  transaction.Commit();
  return true;
}

bool PlayerDataManager::SetBestDepth(int32_t value) {
  if (best_depth >= value) return false;
  best_depth = value;
  SaveData("bdpth", best_depth);
  return true;
}

bool PlayerDataManager::SetBestCoin(int64_t value) {
  if (best_coin >= value) return false;
  best_coin = value;
  SaveData("bcoin", best_coin);
  return true;
}

void PlayerDataManager::UpgradeLineLength() {
  ++fish_line_length_level;
  if (const Config_Level* row = LevelRow(fish_line_length_level)) fish_line_length = row->oil_capacity;
  SaveData("1202", fish_line_length_level);
}

void PlayerDataManager::UpgradeLineStrength() {
  ++fish_line_strength_level;
  if (const Config_Level* row = LevelRow(fish_line_strength_level)) fish_line_strength = row->loading_capacity;
  SaveData("1201", fish_line_strength_level);
}

void PlayerDataManager::UpgradeOfflineIncome() {
  ++offline_income_level;
  if (const Config_Level* row = LevelRow(offline_income_level)) offline_income = row->offline_income;
  SaveData("1203", offline_income_level);
}

int32_t PlayerDataManager::GetMaxLevelCoinMutiple() { return level_coin_mutiple; }

int32_t PlayerDataManager::GetLevelCoinMutiple() {
  const int32_t m = level_coin_mutiple;
  switch (level_coin_mutiple_progress) {
    case 1:
    case 5:
      return m - 1;
    case 2:
    case 4:
      return m - 2;
    case 3:
      return std::max(m - 3, 2);
    default:
      return m;
  }
}

void PlayerDataManager::RefreshCoinMutiple(bool clear) {
  const int32_t p = level_coin_mutiple_progress;
  if (p >= 0 && p <= 5) {
    level_coin_mutiple_progress = (p == 3 && clear) || p == 5 ? 0 : p + 1;
  }
  SaveData("lcm", level_coin_mutiple_progress);
}

void PlayerDataManager::ChangeTurntableProcess() {
  ++turntable_process;
  if (turntable_process > 2) {
    turntable_process = 0;
    turntable_time = Pebblekit::TimeTools::GetCurrentTimestamp(false) + kTurntableWait;
    SaveData("ttp", turntable_time);
  }
  SaveData("tpp", turntable_process);
}

void PlayerDataManager::ResetTurntableProcess() {
  turntable_time = 0;
  SaveData("ttp", int64_t{0});
}

void PlayerDataManager::SetOilUpCount(int32_t value) {
  item_oil_up_count += value;
  SaveData("iouc", item_oil_up_count);
}

void PlayerDataManager::SetWeightUpCount(int32_t value) {
  item_weight_up_count += value;
  SaveData("iwuc", item_weight_up_count);
}

void PlayerDataManager::SetGoldenDrillCount(int32_t value) {
  item_golden_drill_count += value;
  SaveData("igdc", item_golden_drill_count);
}

bool PlayerDataManager::GetOilUpCount() {
  if (item_oil_up_count <= 0) return false;
  SetOilUpCount(-1);
  return true;
}

bool PlayerDataManager::GetWeightUpCount() {
  if (item_weight_up_count <= 0) return false;
  SetWeightUpCount(-1);
  return true;
}

bool PlayerDataManager::GetGoldenDrillCount() {
  if (item_golden_drill_count <= 0) return false;
  SetGoldenDrillCount(-1);
  return true;
}

void PlayerDataManager::SetAutoCount(int32_t value) {
  auto_count += value;
  SaveData("autocount", auto_count);
}

void PlayerDataManager::RefreshRobots() {
  has_golden_robot = golden_robot_count > 9;
  has_boom_robot = boom_robot_count > 9;
  has_wind_robot = wind_robot_count > 14;
  GetRole5();
}

void PlayerDataManager::GetRole2() {
  golden_robot_count = AddFragment(golden_robot_count);
  SaveData("pphgr", golden_robot_count);
  has_golden_robot = golden_robot_count > 9;
  if (has_golden_robot) GetRole5();
}

void PlayerDataManager::GetRole3() {
  boom_robot_count = AddFragment(boom_robot_count);
  SaveData("pphbr", boom_robot_count);
  has_boom_robot = boom_robot_count > 9;
  if (has_boom_robot) GetRole5();
}

void PlayerDataManager::GetRole4() {
  wind_robot_count = AddFragment(wind_robot_count);
  SaveData("pphwr", wind_robot_count);
  has_wind_robot = wind_robot_count > 14;
  if (has_wind_robot) GetRole5();
}

void PlayerDataManager::GetRole5() {
  taitan_robot_count = static_cast<uint16_t>(1 + (has_golden_robot ? 1 : 0) + (has_wind_robot ? 1 : 0) +
                                             (has_boom_robot ? 1 : 0));
  has_taitan_robot = taitan_robot_count > 3;
}

void PlayerDataManager::SetCurrentRole(int32_t value) {
  current_selsetor_role = value;
  SaveData("current_selsetor_role", current_selsetor_role);
}

void PlayerDataManager::SetRareItemCount(int32_t value) {
  rare_item_process = value;
  SaveData("ribzc", rare_item_process);
}

void PlayerDataManager::FinishATeach() {
  ++teach_process;
  SaveData("teach", teach_process);
}

void PlayerDataManager::ChangeVibrate() {
  isVibrate = !isVibrate;
  SaveData("vibrate", isVibrate ? 1 : 0);
}

void PlayerDataManager::ChangeAudio() {
  isAudio = !isAudio;
  SaveData("audio", isAudio ? 1 : 0);
}

void PlayerDataManager::SetLastLogoutTime(int32_t time) {
  last_logout_time = time;
  SaveData("1204", last_logout_time);
}

void PlayerDataManager::ResetLogoutAwardTime() {
  logout_award_time = 0;
  SaveData("1205", logout_award_time);
}

void PlayerDataManager::OpenDollar() {
  if (engine::PrefStore::Current().HasKey("9526")) return;
  // Announced only once the marker is saved, or it would open again at the next start; its
  // first values (end time, flags) land with it.
  const bool saved = engine::PrefStore::Current().Writable() && Commit([] {
    SaveData("9526", "1");
    isDollar = true;
    GetCurrentDollar();
  });
  if (!saved) {
    engine::Log::Error("the cash event stays closed: its marker could not be saved");
    return;
  }
  ProfileEvents::Get().DollarOpened();
  ProfileAnalytics::Get().Event("open_dallor_1");
}

void PlayerDataManager::GetCurrentDollar() {
  if (!engine::PrefStore::Current().HasKey("9526")) return;
  const int32_t now = Now();
  // 30 days from the first read; computed wide so a late clock cannot wrap it.
  const int64_t finish = static_cast<int64_t>(now) + kDollarDuration;
  dollar_finish_time = GetIntData("dt", static_cast<int32_t>(std::min<int64_t>(finish, INT32_MAX)));
  isDollar = dollar_finish_time > 1000 && now < dollar_finish_time;
  if (isDollar) {
    current_dollar = GetFloatData("dv", 0.0f);
    dollar_bottom = DollarCents(current_dollar) >= 600 ? 5 : 3;
  }
  isFirstShare = GetIntData("ifs", 0) == 0;
  isFirstRate = GetIntData("ifr", 0) == 0;
  if (isFirstRate) non_rate_count = GetIntData("non-eva", 0);
}

void PlayerDataManager::SaveCurrentDollar(float value) {
  current_dollar += value;
  if (DollarCents(current_dollar) >= 600) dollar_bottom = 4;
  SaveData("dv", current_dollar);
}

int32_t PlayerDataManager::DollarCents(float dollars) {
  return static_cast<int32_t>(std::lround(static_cast<double>(dollars) * 100.0));
}

void PlayerDataManager::DollarOver() { isDollar = false; }

void PlayerDataManager::SetIsFirstShare() {
  isFirstShare = false;
  SaveData("ifs", 1);
}

void PlayerDataManager::SetIsFirstRate() {
  non_rate_count = 0;
  isFirstRate = false;
  SaveData("ifr", 1);
  SaveData("non-eva", 0);
}

void PlayerDataManager::SetNonRateCount(int32_t value) {
  if (!isFirstRate || !isDollar) return;
  non_rate_count = value;
  SaveData("non-eva", non_rate_count);
}

bool PlayerDataManager::OnConversionData(const std::string& json) {
  const nlohmann::json data = nlohmann::json::parse(json, nullptr, false);
  if (!data.is_object()) {
    engine::Log::Info("conversion data is not a JSON object: " + json);
    return false;
  }
  const auto status = data.find("af_status");
  if (status == data.end() || !status->is_string() || status->get<std::string>() != "Non-organic") return false;
  OpenDollar();
  return true;
}

std::string PlayerDataManager::PictureText(const std::vector<uint8_t>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(list[i]);
  }
  return out;
}

void PlayerDataManager::GetFishPicture() {
  normal_item_picture.clear();
  rare_item_picture.clear();
  const size_t rows = LoadConfigData::_Config_ResourcesManager.GetList().size();
  const engine::PrefStore& prefs = engine::PrefStore::Current();
  if (prefs.HasKey("f01") || prefs.HasKey("f02")) {
    // The two lists are written together, but each is read on its own: one that cannot be read
    // is rebuilt to the other's length and never costs the other its entries.
    const std::optional<std::string> normal_text = GetStringData("f01");
    const std::optional<std::string> rare_text = GetStringData("f02");
    const std::vector<std::string> normal = SplitText(normal_text.value_or(""));
    const std::vector<std::string> rare = SplitText(rare_text.value_or(""));
    const size_t length = std::max({normal.size(), rare.size(), rows});
    for (size_t i = 0; i < length; ++i) {
      bool ok = true;
      const uint8_t n = i < normal.size() ? ParseEntry(normal[i], ok) : 0;
      const uint8_t r = i < rare.size() ? ParseEntry(rare[i], ok) : 0;
      normal_item_picture.push_back(n);
      rare_item_picture.push_back(r);
      if (n != 0) max_normal_item_id = ItemIds::kFirstNormal + static_cast<int32_t>(i);
      if (r != 0) max_rare_item_id = ItemIds::kFirstNormal + static_cast<int32_t>(i);
    }
    max_item_id = std::max(max_normal_item_id, max_rare_item_id);
    const std::string normal_now = PictureText(normal_item_picture);
    const std::string rare_now = PictureText(rare_item_picture);
    if (normal_text != normal_now) SaveData("f01", normal_now);
    if (rare_text != rare_now) SaveData("f02", rare_now);
  } else {
    normal_item_picture.assign(std::max<size_t>(rows, 1), 0);
    rare_item_picture.assign(std::max<size_t>(rows, 1), 0);
    SaveData("f01", PictureText(normal_item_picture));
    SaveData("f02", PictureText(rare_item_picture));
  }
  // Saved lists may be longer than a shrunk table: fall back to the last item row.
  const auto& items = LoadConfigData::_Config_ResourcesManager;
  if (const Config_Resources* row = items.GetData(max_item_id)) {
    level_coin_mutiple = row->award_multiple;
  } else {
    level_coin_mutiple = items.GetList().empty() ? 1 : items.GetList().back()->award_multiple;
  }
  level_coin_mutiple_progress = GetIntData("lcm", 0);
}

void PlayerDataManager::RefreshNormalPicture(int32_t index, uint8_t state) {
  if (index >= 0 && static_cast<size_t>(index) < normal_item_picture.size()) normal_item_picture[index] = state;
  SaveData("f01", PictureText(normal_item_picture));
}

void PlayerDataManager::RefreshGoldenPicture(int32_t index, uint8_t state) {
  if (index >= 0 && static_cast<size_t>(index) < rare_item_picture.size()) rare_item_picture[index] = state;
  SaveData("f02", PictureText(rare_item_picture));
}

std::shared_ptr<engine::Sprite> PlayerDataManager::GetItemIcon(int32_t id) {
  if (const auto* icon = item_icon.TryGet(id)) return *icon;
  engine::Log::Info(std::to_string(id) + "--->");
  return nullptr;
}

void PlayerDataManager::ResetForTests() {
  coin = 0;
  teach_process = 0;
  best_depth = 0;
  best_coin = 0;
  isVibrate = false;
  isAudio = false;
  create_time = 0;
  last_logout_time = 0;
  logout_award_time = 0;
  current_selsetor_role = 0;
  golden_robot_count = 0;
  boom_robot_count = 0;
  wind_robot_count = 0;
  auto_count = 0;
  item_oil_up_count = 0;
  item_weight_up_count = 0;
  item_golden_drill_count = 0;
  fish_line_strength_level = 0;
  fish_line_length_level = 0;
  offline_income_level = 0;
  normal_item_picture.clear();
  rare_item_picture.clear();
  level_coin_mutiple_progress = 0;
  rare_item_process = 0;
  dollar_finish_time = 0;
  current_dollar = 0.0f;
  isFirstShare = false;
  isFirstRate = false;
  non_rate_count = 0;
  turntable_process = 0;
  turntable_time = 0;
  fish_line_length = 0;
  fish_line_strength = 0;
  offline_income = 0;
  has_golden_robot = false;
  has_boom_robot = false;
  has_wind_robot = false;
  taitan_robot_count = 0;
  has_taitan_robot = false;
  isDollar = false;
  dollar_bottom = 0;
  level_coin_mutiple = 0;
  max_item_id = ItemIds::kFirstNormal;
  max_normal_item_id = ItemIds::kFirstNormal;
  max_rare_item_id = ItemIds::kFirstNormal;
  new_fish_count = 0;
  non_dollar_count = 0;
  item_create_list.clear();
  normal_items.Clear();
  rare_items.Clear();
  item_icon.Clear();
}
