/*
 * Holds the chances for one band and, in Fields, the column names paired with their members.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/LocalConfigManager.h"

// Rare and garbage chances of one ground row band; ids equal positions.
class Config_Probability {
 public:
  int32_t id = 0;
  // A percentage: ConfigRanges accepts 0 and 100 themselves and nothing outside them.
  int32_t rare_probability = 0;
  int32_t garbage_probability = 0;
  // A float, so fractions of a percent are possible; NaN and infinity are refused at start-up.
  float bottle_probability = 0.0f;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Probability>>& Fields() {
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Probability>> fields = {
        {"id", &Config_Probability::id},
        {"rare_probability", &Config_Probability::rare_probability},
        {"garbage_probability", &Config_Probability::garbage_probability},
        {"bottle_probability", &Config_Probability::bottle_probability},
    };
    return fields;
  }
};
