/*
 * Holds one upgrade level and, in Fields, the link from each column name to the member it fills.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/LocalConfigManager.h"

// One upgrade level; each upgrade reads only its own column.
class Config_Level {
 public:
  int32_t id = 0;
  // Both capacities must be at least 1 to pass ConfigRanges, so a row left at this default is
  // refused; income and cost may be 0.
  int32_t oil_capacity = 0;
  int32_t loading_capacity = 0;
  int32_t offline_income = 0;
  int32_t cost = 0;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Level>>& Fields() {
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Level>> fields = {
        {"id", &Config_Level::id},
        {"oil_capacity", &Config_Level::oil_capacity},
        {"loading_capacity", &Config_Level::loading_capacity},
        {"offline_income", &Config_Level::offline_income},
        {"cost", &Config_Level::cost},
    };
    return fields;
  }
};
