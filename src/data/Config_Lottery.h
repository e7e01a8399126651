/*
 * Holds one turntable segment and, in Fields, the column names paired with the members they fill.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/LocalConfigManager.h"

// A segment of the turntable, weights and prizes per spin of a cycle.
class Config_Lottery {
 public:
  int32_t id = 0;
  // ConfigRanges accepts 0 in these three columns and refuses a negative number.
  int32_t first = 0;
  int32_t second = 0;
  int32_t third = 0;
  int32_t item_id_1 = 0;
  int32_t item_id_2 = 0;
  int32_t item_id_3 = 0;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Lottery>>& Fields() {
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Lottery>> fields = {
        {"id", &Config_Lottery::id},
        {"first", &Config_Lottery::first},
        {"second", &Config_Lottery::second},
        {"third", &Config_Lottery::third},
        {"item_id_1", &Config_Lottery::item_id_1},
        {"item_id_2", &Config_Lottery::item_id_2},
        {"item_id_3", &Config_Lottery::item_id_3},
    };
    return fields;
  }
};
