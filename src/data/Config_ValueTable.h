/*
 * Holds one item's weight and, in Fields, the column names paired with their members.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/LocalConfigManager.h"

// Worth of an item for the automatic descent.
class Config_ValueTable {
 public:
  int32_t id = 0;
  // May be 0; ConfigRanges refuses a negative weight at start-up.
  int32_t weight = 0;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_ValueTable>>& Fields() {
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_ValueTable>> fields = {
        {"id", &Config_ValueTable::id},
        {"weight", &Config_ValueTable::weight},
    };
    return fields;
  }
};
