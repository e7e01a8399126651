#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/LocalConfigManager.h"

// The item ids that may be buried in one band, comma-separated.
class Config_Ground {
 public:
  int32_t id = 0;
  std::string items;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Ground>>& Fields() {
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Ground>> fields = {
        {"id", &Config_Ground::id},
        {"items", &Config_Ground::items},
    };
    return fields;
  }
};
