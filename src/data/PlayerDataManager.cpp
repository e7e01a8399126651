/*
 * Keeps the player's profile in one static state and mirrors it, value by value, to the preference
 * store under the keys of ProfileKeys. At start-up InitPlayerData reads the stored values, repairs
 * some that are out of range, and derives what is not stored, such as robot ownership, line
 * capacity and the coin multiple. Later operations change the state first and then save the key
 * concerned. Commit groups several such writes and restores both the profile and the lifetime
 * figures when they cannot be stored. The level and item tables must be filled before the start-up
 * read, because the derived values come from their rows.
 */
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

// Empty pieces are kept, so piece i always belongs to item row i: "1,,2" gives "1", "" and "2".
// Empty text gives no pieces at all, not one empty piece.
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

// Stops at 65535 instead of wrapping to 0. Robot ownership is derived from these counts, so a wrap
// would take an owned robot away.
uint16_t AddFragment(uint16_t count) { return count == std::numeric_limits<uint16_t>::max() ? count : count + 1; }

using K = ProfileKeys;

}  // namespace

// The `on` number doubles as the fallback, so an absent key reads as true. For isFirstShare `on`
// is 0: a stored 0 means true and any other number means false.
void PlayerDataManager::Load(const SavedFlag& flag) { state.*flag.field = GetIntData(flag.key, flag.on) == flag.on; }

// 1 - on gives the opposite number only because `on` is 0 or 1. With `on` = 0, true is written as
// 0 and false as 1.
bool PlayerDataManager::Save(const SavedFlag& flag) {
  return SaveData(flag.key, state.*flag.field ? flag.on : 1 - flag.on);
}

bool PlayerDataManager::Save(const SavedList& list) { return SaveData(list.key, PictureText(state.*list.field)); }

int32_t PlayerDataManager::Now() { return static_cast<int32_t>(Pebblekit::TimeTools::GetCurrentTimestamp(false)); }

// GetTimeData adds the time since the last logout to the stored award each time it runs, so a
// second call credits the same absence again unless SetLastLogoutTime has moved the clock on.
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
  Load(K::coin);
  // A negative balance would make ChangeCoin refuse every credit for ever.
  if (coin < 0) {
    engine::Log::Error("stored coins {} are below 0: repaired to 0", coin);
    coin = 0;
    Save(K::coin);
  }
}

void PlayerDataManager::GetTeach() { Load(K::teach_process); }

void PlayerDataManager::GetRecord() {
  Load(K::best_depth);
  Load(K::best_coin);
}

void PlayerDataManager::GetOption() {
  Load(K::isVibrate);
  Load(K::isAudio);
}

void PlayerDataManager::GetTimeData() {
  // One clock reading serves both fallbacks and the subtraction, so a first run has
  // last_logout_time equal to now and an absence of exactly 0.
  const int32_t now = Now();
  Load(K::create_time, now);
  Load(K::last_logout_time, now);
  // A clock that went backwards gives no time away, never a negative one.
  const int64_t away = std::max<int64_t>(0, static_cast<int64_t>(now) - last_logout_time);
  Load(K::logout_award_time);
  // Summed in 64 bits so the addition cannot overflow before the clamp. A stored 600 plus an
  // absence of 3600 seconds owes 4200; a stored 40000 plus the same absence is cut from 43600 to
  // 43200, which is 12 hours.
  const int64_t owed = static_cast<int64_t>(logout_award_time) + away;
  // A negative stored award (a damaged value) owes nothing rather than a debt.
  logout_award_time = static_cast<int32_t>(std::clamp<int64_t>(owed, 0, kMaxLogoutAward));
  // Saved at once, so absences add up over several starts until ResetLogoutAwardTime clears them.
  Save(K::logout_award_time);
}

void PlayerDataManager::GetRoleData() {
  Load(K::current_selsetor_role);
  if (current_selsetor_role < 1 || current_selsetor_role > kRobotCount) {
    engine::Log::Error("stored robot {} is not one of 1 to {}: repaired to 1", current_selsetor_role, kRobotCount);
    current_selsetor_role = 1;
    Save(K::current_selsetor_role);
  }
  Load(K::golden_robot_count);
  Load(K::boom_robot_count);
  Load(K::wind_robot_count);
  // Has to follow the three loads: the ownership flags are not stored and are worked out from the
  // fragment counts.
  RefreshRobots();
}

void PlayerDataManager::GetAutoCount() { Load(K::auto_count); }

void PlayerDataManager::GetItemCount() {
  Load(K::item_oil_up_count);
  Load(K::item_weight_up_count);
  Load(K::item_golden_drill_count);
}

// The first row of the list is taken as the lowest level and the last as the highest. A missing
// level below the first id gets the first row; other missing levels get the last. The row still
// belongs to the table.
const Config_Level* PlayerDataManager::LevelRow(int32_t level) {
  const auto& m = LoadConfigData::_Config_LevelManager;
  if (const Config_Level* row = m.GetData(level)) return row;
  const auto& list = m.GetList();
  if (list.empty()) return nullptr;
  return level < list.front()->id ? list.front().get() : list.back().get();
}

void PlayerDataManager::GetLevelData() {
  Load(K::fish_line_strength_level);
  Load(K::fish_line_length_level);
  Load(K::offline_income_level);
  const Config_Level* length = LevelRow(fish_line_length_level);
  const Config_Level* strength = LevelRow(fish_line_strength_level);
  const Config_Level* income = LevelRow(offline_income_level);
  // Without a row the value becomes 0, while the level itself stays as it was stored.
  fish_line_length = length ? length->oil_capacity : 0;
  fish_line_strength = strength ? strength->loading_capacity : 0;
  offline_income = income ? income->offline_income : 0;
}

void PlayerDataManager::GetRareItemCount() { Load(K::rare_item_process); }

void PlayerDataManager::GetTurntableProcess() {
  Load(K::turntable_process);
  Load(K::turntable_time);
}

bool PlayerDataManager::Commit(const std::function<void()>& change) {
  // A transaction on a store that cannot be written would fail and undo the change, so here it
  // runs without one and counts as done.
  if (!engine::PrefStore::Current().Writable()) {
    change();
    return true;
  }
  // Both copies must be taken before the change runs, since the change writes straight into the
  // live values.
  const ProfileState before = state;
  const LifetimeStats::Figures stats_before = LifetimeStats::figures;
  engine::PrefStore::Transaction transaction;
  change();
  if (transaction.Commit()) return true;
  // Assigns into the same object, so the reference members of the class stay bound to it. Derived
  // fields such as has_golden_robot go back too; the registries lie outside the state and are not
  // restored.
  state = before;
  LifetimeStats::figures = stats_before;
  engine::Log::Error("a change of the profile could not be saved, so it was undone: {}",
                     engine::PrefStore::Current().write_error());
  return false;
}

// A negative value spends. With 100 coins, a value of -150 returns false and leaves the 100
// untouched.
bool PlayerDataManager::ChangeCoin(int64_t value) {
  int64_t result = 0;
  if (__builtin_add_overflow(coin, value, &result)) {
    // An overflow on a debit means the result lies below the smallest int64, so it is refused like
    // any other unaffordable price. An overflowing credit is capped at the largest int64 instead.
    if (value < 0) return false;
    result = std::numeric_limits<int64_t>::max();
  }
  if (result < 0) return false;
  // The amount that really moved, which is less than value when the credit was capped, so the
  // lifetime figures agree with the balance.
  const int64_t change = result - coin;
  coin = result;
  // The balance and the lifetime figures it feeds land together. A credit that cannot be saved
  // stays in memory and goes with the next write of the balance.
  engine::PrefStore::Transaction transaction;
  Save(K::coin);
  LifetimeStats::CountCoins(change);
  transaction.Commit();
  return true;
}

// Returns true only for a strictly greater depth; equalling the record writes nothing. SetBestCoin
// follows the same rule.
bool PlayerDataManager::SetBestDepth(int32_t value) {
  if (best_depth >= value) return false;
  best_depth = value;
  Save(K::best_depth);
  return true;
}

bool PlayerDataManager::SetBestCoin(int64_t value) {
  if (best_coin >= value) return false;
  best_coin = value;
  Save(K::best_coin);
  return true;
}

// Takes no coins itself. Only the level is saved, since GetLevelData derives the capacity again
// from the table. Past the last row the level keeps rising while the capacity stays at that row's
// value.
void PlayerDataManager::UpgradeLineLength() {
  ++fish_line_length_level;
  if (const Config_Level* row = LevelRow(fish_line_length_level)) fish_line_length = row->oil_capacity;
  Save(K::fish_line_length_level);
}

void PlayerDataManager::UpgradeLineStrength() {
  ++fish_line_strength_level;
  if (const Config_Level* row = LevelRow(fish_line_strength_level)) fish_line_strength = row->loading_capacity;
  Save(K::fish_line_strength_level);
}

void PlayerDataManager::UpgradeOfflineIncome() {
  ++offline_income_level;
  if (const Config_Level* row = LevelRow(offline_income_level)) offline_income = row->offline_income;
  Save(K::offline_income_level);
}

int32_t PlayerDataManager::GetMaxLevelCoinMutiple() { return level_coin_mutiple; }

// The progress walks the multiple down and up again: with level_coin_mutiple at 10, steps 0 to 5
// give 10, 9, 8, 7, 8, 9. Step 3 never gives less than 2, so a multiple of 4 gives 2 there, not 1.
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
    // Steps run 0 to 5 and then back to 0. With clear set, step 3 jumps straight to 0 and skips
    // the climb through 4 and 5; at the other steps clear makes no difference. A progress outside
    // 0 to 5 is left alone and reads as the full multiple.
    level_coin_mutiple_progress = (p == 3 && clear) || p == 5 ? 0 : p + 1;
  }
  Save(K::level_coin_mutiple_progress);
}

// Counts 0, 1, 2, and the third call returns to 0 and starts the wait. turntable_time holds the
// moment the wait ends, 300 seconds ahead, not the moment it began.
void PlayerDataManager::ChangeTurntableProcess() {
  ++turntable_process;
  if (turntable_process > 2) {
    turntable_process = 0;
    turntable_time = Pebblekit::TimeTools::GetCurrentTimestamp(false) + kTurntableWait;
    Save(K::turntable_time);
  }
  Save(K::turntable_process);
}

// Clears only the end of the wait; the count already went back to 0 when the wait started.
void PlayerDataManager::ResetTurntableProcess() {
  turntable_time = 0;
  Save(K::turntable_time);
}

// Adds value to the count rather than replacing it, so -1 uses one up. The sum is not held at zero
// here. The weight, drill and auto counts work the same way.
void PlayerDataManager::SetOilUpCount(int32_t value) {
  item_oil_up_count += value;
  Save(K::item_oil_up_count);
}

void PlayerDataManager::SetWeightUpCount(int32_t value) {
  item_weight_up_count += value;
  Save(K::item_weight_up_count);
}

void PlayerDataManager::SetGoldenDrillCount(int32_t value) {
  item_golden_drill_count += value;
  Save(K::item_golden_drill_count);
}

// Not a plain read: it uses up one item and saves the new count, returning false when there was
// none. GetWeightUpCount and GetGoldenDrillCount do the same.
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
  Save(K::auto_count);
}

// The golden and boom robots need 10 fragments, the wind robot 15. GetRole2 to GetRole4 repeat
// these limits, so a change to one has to be made in both places.
void PlayerDataManager::RefreshRobots() {
  has_golden_robot = golden_robot_count > 9;
  has_boom_robot = boom_robot_count > 9;
  has_wind_robot = wind_robot_count > 14;
  GetRole5();
}

// Adds one fragment; the robot counts as owned from the tenth on. The fifth robot depends on this
// flag, so it is worked out again afterwards.
void PlayerDataManager::GetRole2() {
  golden_robot_count = AddFragment(golden_robot_count);
  Save(K::golden_robot_count);
  has_golden_robot = golden_robot_count > 9;
  if (has_golden_robot) GetRole5();
}

void PlayerDataManager::GetRole3() {
  boom_robot_count = AddFragment(boom_robot_count);
  Save(K::boom_robot_count);
  has_boom_robot = boom_robot_count > 9;
  if (has_boom_robot) GetRole5();
}

void PlayerDataManager::GetRole4() {
  wind_robot_count = AddFragment(wind_robot_count);
  Save(K::wind_robot_count);
  has_wind_robot = wind_robot_count > 14;
  if (has_wind_robot) GetRole5();
}

void PlayerDataManager::GetRole5() {
  // Starts from 1, so the limit of more than 3 is met only with all three other robots: two of
  // them give 3, all three give 4. Nothing is saved, because the result follows from the fragment
  // counts.
  taitan_robot_count = static_cast<uint16_t>(1 + (has_golden_robot ? 1 : 0) + (has_wind_robot ? 1 : 0) +
                                             (has_boom_robot ? 1 : 0));
  has_taitan_robot = taitan_robot_count > 3;
}

// Checks neither the range nor whether the robot is owned. A number outside 1 to kRobotCount would
// be saved and only put back to 1 by the next GetRoleData.
void PlayerDataManager::SetCurrentRole(int32_t value) {
  current_selsetor_role = value;
  Save(K::current_selsetor_role);
}

// Replaces the stored value, unlike the other count setters, which add to theirs.
void PlayerDataManager::SetRareItemCount(int32_t value) {
  rare_item_process = value;
  Save(K::rare_item_process);
}

void PlayerDataManager::FinishATeach() {
  ++teach_process;
  Save(K::teach_process);
}

void PlayerDataManager::ChangeVibrate() {
  isVibrate = !isVibrate;
  Save(K::isVibrate);
}

void PlayerDataManager::ChangeAudio() {
  isAudio = !isAudio;
  Save(K::isAudio);
}

void PlayerDataManager::SetLastLogoutTime(int32_t time) {
  last_logout_time = time;
  // Written every five seconds while the game runs, and not progress: a power cut that takes
  // the latest back only dates the last sighting a few seconds early.
  SaveDataRelaxed(K::last_logout_time.key, ValueText(last_logout_time));
}

void PlayerDataManager::ResetLogoutAwardTime() {
  logout_award_time = 0;
  Save(K::logout_award_time);
}

void PlayerDataManager::OpenDollar() {
  // The marker is not removed when the event ends, so the event opens at most once per profile.
  if (engine::PrefStore::Current().HasKey(K::dollar_marker.key)) return;
  // Announced only once the marker is saved, or it would open again at the next start; its
  // first values (end time, flags) land with it.
  const bool saved = engine::PrefStore::Current().Writable() && Commit([] {
    // The marker comes first because GetCurrentDollar returns at once without it. That call then
    // stores the finish time and sets isDollar from it.
    Save(K::dollar_marker);
    isDollar = true;
    GetCurrentDollar();
  });
  if (!saved) {
    engine::Log::Error("the cash event stays closed: its marker could not be saved");
    return;
  }
  // Told after the commit, so listeners never hear of an opening that was undone.
  ProfileEvents::Get().DollarOpened();
  ProfileAnalytics::Get().Event("open_dallor_1");
}

void PlayerDataManager::GetCurrentDollar() {
  if (!engine::PrefStore::Current().HasKey(K::dollar_marker.key)) return;
  const int32_t now = Now();
  // 30 days from the first read; computed wide so a late clock cannot wrap it.
  const int64_t finish = static_cast<int64_t>(now) + kDollarDuration;
  Load(K::dollar_finish_time, static_cast<int32_t>(std::min<int64_t>(finish, INT32_MAX)));
  // The event ends at the very second of its finish time, and a finish time of 1000 or less counts
  // as no event.
  isDollar = dollar_finish_time > 1000 && now < dollar_finish_time;
  if (isDollar) {
    Load(K::current_dollar);
    // The limit is a balance of 6.00, compared in whole cents. SaveCurrentDollar uses the same
    // limit but sets 4, which holds until this line next runs and makes it 5.
    dollar_bottom = DollarCents(current_dollar) >= 600 ? 5 : 3;
  }
  Load(K::isFirstShare);
  Load(K::isFirstRate);
  if (isFirstRate) Load(K::non_rate_count);
}

void PlayerDataManager::SaveCurrentDollar(float value) {
  current_dollar += value;
  if (DollarCents(current_dollar) >= 600) dollar_bottom = 4;
  Save(K::current_dollar);
}

// Widened to double before scaling, then rounded to the nearest cent: 5.999 becomes 600 and meets
// the 6.00 limit, where cutting off the fraction would give 599.
int32_t PlayerDataManager::DollarCents(float dollars) {
  return static_cast<int32_t>(std::lround(static_cast<double>(dollars) * 100.0));
}

// Changes memory only. The marker and finish time stay stored, and the next GetCurrentDollar
// decides again from the clock.
void PlayerDataManager::DollarOver() { isDollar = false; }

void PlayerDataManager::SetIsFirstShare() {
  isFirstShare = false;
  Save(K::isFirstShare);
}

// Ends the counting for good: with isFirstRate false, SetNonRateCount ignores its calls and
// GetCurrentDollar no longer loads the count.
void PlayerDataManager::SetIsFirstRate() {
  non_rate_count = 0;
  isFirstRate = false;
  Save(K::isFirstRate);
  Save(K::non_rate_count);
}

void PlayerDataManager::SetNonRateCount(int32_t value) {
  if (!isFirstRate || !isDollar) return;
  non_rate_count = value;
  Save(K::non_rate_count);
}

bool PlayerDataManager::OnConversionData(const std::string& json) {
  // With exceptions switched off, malformed text gives a discarded value, which is not an object
  // and so fails the test below.
  const nlohmann::json data = nlohmann::json::parse(json, nullptr, false);
  if (!data.is_object()) {
    engine::Log::Info("conversion data is not a JSON object: " + json);
    return false;
  }
  const auto status = data.find("af_status");
  // The type is tested before the text is taken, because get on a value that is not a string would
  // throw.
  if (status == data.end() || !status->is_string() || status->get<std::string>() != "Non-organic") return false;
  OpenDollar();
  // True means the install was non-organic, not that the event opened now: OpenDollar may have
  // found its marker already there or failed to save it.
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
  // Either key is enough to count as a saved album; only when both are absent are fresh lists
  // written.
  if (prefs.HasKey(K::normal_item_picture.key) || prefs.HasKey(K::rare_item_picture.key)) {
    // The two lists are written together, but each is read on its own: one that cannot be read
    // is rebuilt to the other's length and never costs the other its entries.
    const std::optional<std::string> normal_text = GetStringData(K::normal_item_picture.key);
    const std::optional<std::string> rare_text = GetStringData(K::rare_item_picture.key);
    const std::vector<std::string> normal = SplitText(normal_text.value_or(""));
    const std::vector<std::string> rare = SplitText(rare_text.value_or(""));
    // Both lists end up equally long: 5 normal entries, 3 rare ones and a table of 6 rows give two
    // lists of 6, padded with 0.
    const size_t length = std::max({normal.size(), rare.size(), rows});
    for (size_t i = 0; i < length; ++i) {
      bool ok = true;
      const uint8_t n = i < normal.size() ? ParseEntry(normal[i], ok) : 0;
      const uint8_t r = i < rare.size() ? ParseEntry(rare[i], ok) : 0;
      normal_item_picture.push_back(n);
      rare_item_picture.push_back(r);
      // Rows are visited in ascending order, so the last one found leaves the highest id. Rare
      // entries are numbered from the same first id, which lets the two maxima be compared
      // directly.
      if (n != 0) max_normal_item_id = ItemIds::kFirstNormal + static_cast<int32_t>(i);
      if (r != 0) max_rare_item_id = ItemIds::kFirstNormal + static_cast<int32_t>(i);
    }
    max_item_id = std::max(max_normal_item_id, max_rare_item_id);
    // Rewritten only if the stored text differs from the rebuilt one, after padding or a repaired
    // entry for instance. Text that could not be read is an empty optional and never equal, so it
    // is rewritten too.
    if (normal_text != PictureText(normal_item_picture)) Save(K::normal_item_picture);
    if (rare_text != PictureText(rare_item_picture)) Save(K::rare_item_picture);
  } else {
    normal_item_picture.assign(std::max<size_t>(rows, 1), 0);
    rare_item_picture.assign(std::max<size_t>(rows, 1), 0);
    Save(K::normal_item_picture);
    Save(K::rare_item_picture);
  }
  // Saved lists may be longer than a shrunk table: fall back to the last item row.
  const auto& items = LoadConfigData::_Config_ResourcesManager;
  if (const Config_Resources* row = items.GetData(max_item_id)) {
    level_coin_mutiple = row->award_multiple;
  } else {
    level_coin_mutiple = items.GetList().empty() ? 1 : items.GetList().back()->award_multiple;
  }
  Load(K::level_coin_mutiple_progress);
}

// The parameter hides the static profile of the same name, so `state` here is the album entry.
// index is a row, not an item id; one out of range changes no entry, though the list is still
// saved. The highest ids and the coin multiple are not updated until GetFishPicture runs.
void PlayerDataManager::RefreshNormalPicture(int32_t index, uint8_t state) {
  if (index >= 0 && static_cast<size_t>(index) < normal_item_picture.size()) normal_item_picture[index] = state;
  Save(K::normal_item_picture);
}

void PlayerDataManager::RefreshGoldenPicture(int32_t index, uint8_t state) {
  if (index >= 0 && static_cast<size_t>(index) < rare_item_picture.size()) rare_item_picture[index] = state;
  Save(K::rare_item_picture);
}

std::shared_ptr<engine::Sprite> PlayerDataManager::GetItemIcon(int32_t id) {
  if (const auto* icon = item_icon.TryGet(id)) return *icon;
  engine::Log::Info(std::to_string(id) + "--->");
  return nullptr;
}

void PlayerDataManager::ResetForTests() {
  // Assigned in place, so the reference members stay valid. The stored keys and the lifetime
  // figures are not touched.
  state = {};
  item_create_list.clear();
  normal_items.Clear();
  rare_items.Clear();
  item_icon.Clear();
}
