/*
 * Keeps running totals in memory and writes them out whole as JSON. Load fills them and starts the
 * play clock, CountCoins adds to them at any time, and EndDig folds in the finished dig with the
 * rushes and revives counted since the last one. Load should come first, since it replaces the
 * totals and sets the mark that EndDig measures from.
 */
#include "data/LifetimeStats.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

void LifetimeStats::ResetForTests() {
  // Assigns into the same object, so the references declared on its members (digs, recent and the
  // others) stay valid.
  figures = {};
  dig_golden_rushes_ = dig_revives_ = 0;
}

void LifetimeStats::Load(double now) {
  figures = {};
  dig_golden_rushes_ = dig_revives_ = 0;
  // Set before the early return, so a profile with no saved figures also counts its time from
  // here.
  mark_ = now;
  const auto text = GetStringData(kKey);
  if (!text) return;
  try {
    // A missing key takes its default, while broken text or a value of the wrong type throws to
    // the handler below.
    const auto j = nlohmann::json::parse(*text);
    digs = j.value("digs", int64_t{0});
    deepest = j.value("deepest", int32_t{0});
    best_haul = j.value("best_haul", int64_t{0});
    coins_earned = j.value("earned", int64_t{0});
    coins_spent = j.value("spent", int64_t{0});
    normal_items = j.value("normal", int64_t{0});
    golden_items = j.value("golden", int64_t{0});
    golden_rushes = j.value("rushes", int64_t{0});
    revives = j.value("revives", int64_t{0});
    seconds_played = j.value("seconds", 0.0);
    for (const auto& d : j.value("recent", nlohmann::json::array())) {
      // An entry of the wrong shape is skipped alone; a pair holding something other than numbers
      // throws and resets everything.
      if (!d.is_array() || d.size() != 2) continue;
      recent.push_back({d[0].get<int32_t>(), d[1].get<int64_t>()});
    }
    while (recent.size() > kRecentDigs) recent.pop_front();
  } catch (const std::exception& e) {
    engine::Log::Info("lifetime figures unreadable, starting from zero: {}", e.what());
    // Some members may already be filled when the error comes, so all are cleared rather than left
    // half read.
    figures = {};
  }
}

void LifetimeStats::Save() {
  nlohmann::json recent_digs = nlohmann::json::array();
  for (const Dig& d : recent) recent_digs.push_back({d.depth, d.haul});
  // Seconds are stored to one decimal, 83.27 as 83.3; the figure in memory keeps its precision.
  const nlohmann::json j = {{"digs", digs},       {"deepest", deepest},         {"best_haul", best_haul},
                            {"earned", coins_earned}, {"spent", coins_spent},     {"normal", normal_items},
                            {"golden", golden_items}, {"rushes", golden_rushes}, {"revives", revives},
                            {"seconds", std::round(seconds_played * 10) / 10}, {"recent", recent_digs}};
  SaveData(kKey, j.dump());
}

void LifetimeStats::CountCoins(int64_t delta) {
  if (delta == 0) return;
  // Saturated: a balance at the top of its range keeps taking credits.
  constexpr int64_t top = std::numeric_limits<int64_t>::max();
  // The room left is compared before adding, as signed overflow is undefined. For losses, delta <
  // -top catches the lowest int64_t, which has no positive counterpart.
  if (delta > 0)
    coins_earned = coins_earned > top - delta ? top : coins_earned + delta;
  else
    coins_spent = delta < -top || coins_spent > top + delta ? top : coins_spent - delta;
  Save();
}

void LifetimeStats::EndDig(int32_t depth, int64_t haul, int64_t normal, int64_t golden, double now) {
  ++digs;
  deepest = std::max(deepest, depth);
  best_haul = std::max(best_haul, haul);
  normal_items += normal;
  golden_items += golden;
  golden_rushes += dig_golden_rushes_;
  revives += dig_revives_;
  // Cleared once added, so the next dig starts its own count.
  dig_golden_rushes_ = dig_revives_ = 0;
  // A clock that went back (a new world) counts nothing.
  if (now > mark_) seconds_played += now - mark_;
  // Moves even when the clock went back: with the mark at 500, an end at 20 adds nothing and the
  // next at 80 adds 60.
  mark_ = now;
  recent.push_back({depth, haul});
  while (recent.size() > kRecentDigs) recent.pop_front();
  Save();
}

std::string LifetimeStats::Duration(double seconds) {
  // Fractions are cut off and negatives become 0. 3725 gives 3725 / 3600 = 1 and 62 % 60 = 2, so
  // "1h 02m".
  const auto s = static_cast<int64_t>(std::max(0.0, seconds));
  if (s >= 3600) return fmt::format("{}h {:02}m", s / 3600, s / 60 % 60);
  if (s >= 60) return fmt::format("{}m {:02}s", s / 60, s % 60);
  return fmt::format("{}s", s);
}

// Rushes and revives of a dig still under way are not included until EndDig adds them.
std::string LifetimeStats::Summary() {
  return fmt::format(
      "lifetime: digs {}, deepest {}m, best haul {}, coins earned {} spent {}, items normal {} golden {}, "
      "golden rushes {}, revives {}, time played {}",
      digs, deepest, best_haul, coins_earned, coins_spent, normal_items, golden_items, golden_rushes, revives,
      Duration(seconds_played));
}
