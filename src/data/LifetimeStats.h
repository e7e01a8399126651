#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "framework/ArchivingBase.h"

// One dig as the recent list keeps it.
struct LifetimeDig {
  int32_t depth = 0;
  int64_t haul = 0;
};

// Everything LifetimeStats saves under its key; a value-initialised one is a profile that
// never finished a dig.
struct LifetimeFigures {
  int64_t digs = 0;
  int32_t deepest = 0;
  int64_t best_haul = 0;
  int64_t coins_earned = 0;
  int64_t coins_spent = 0;
  int64_t normal_items = 0;
  int64_t golden_items = 0;
  int64_t golden_rushes = 0;
  int64_t revives = 0;
  double seconds_played = 0;
  // Oldest first, at most LifetimeStats::kRecentDigs.
  std::deque<LifetimeDig> recent;
};

// The player's figures over every dig: kept as one JSON value under its own key, so a dig's
// end is one committed write and a killed process leaves either the old figures or the new.
// A profile that never finished a dig has no key.
class LifetimeStats : public Pebblekit::ArchivingBase {
 public:
  using Dig = LifetimeDig;
  using Figures = LifetimeFigures;
  static constexpr size_t kRecentDigs = 30;
  static constexpr const char* kKey = "lifetime";

  static inline Figures figures;

  static inline int64_t& digs = figures.digs;
  static inline int32_t& deepest = figures.deepest;
  static inline int64_t& best_haul = figures.best_haul;
  static inline int64_t& coins_earned = figures.coins_earned;
  static inline int64_t& coins_spent = figures.coins_spent;
  static inline int64_t& normal_items = figures.normal_items;
  static inline int64_t& golden_items = figures.golden_items;
  static inline int64_t& golden_rushes = figures.golden_rushes;
  static inline int64_t& revives = figures.revives;
  static inline double& seconds_played = figures.seconds_played;
  static inline std::deque<Dig>& recent = figures.recent;

  // Reads the saved figures; an absent or broken value gives zeros and stores nothing. now: the
  // engine's unscaled seconds, from which the time played is counted.
  static void Load(double now);
  // Every coin change of the profile: gains count as earned, losses as spent (written at once).
  static void CountCoins(int64_t delta);
  // Within a dig, kept until its end.
  static void CountGoldenRush() { ++dig_golden_rushes_; }
  static void CountRevive() { ++dig_revives_; }
  static int64_t DigGoldenRushes() { return dig_golden_rushes_; }
  static int64_t DigRevives() { return dig_revives_; }
  // A dig's end; the time since the last Load or EndDig (unscaled seconds now) counts as played.
  static void EndDig(int32_t depth, int64_t haul, int64_t normal, int64_t golden, double now);
  // The figures as one text block (the automatic digs print it).
  static std::string Summary();
  // "1h 02m", "3m 20s", "45s".
  static std::string Duration(double seconds);
  // Tests: no figures, no dig under way.
  static void ResetForTests();

 private:
  static void Save();
  static inline int64_t dig_golden_rushes_ = 0;
  static inline int64_t dig_revives_ = 0;
  static inline double mark_ = 0;
};
