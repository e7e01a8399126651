#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/LocalConfigManager.h"

// A sector of the pre-dig wheel; the last row is the cash prize of the event wheel.
class Config_GameLottery {
 public:
  int32_t id = 0;
  int32_t orginal = 0;
  int32_t non_orginal = 0;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_GameLottery>>& Fields() {
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_GameLottery>> fields = {
        {"id", &Config_GameLottery::id},
        {"orginal", &Config_GameLottery::orginal},
        {"non_orginal", &Config_GameLottery::non_orginal},
    };
    return fields;
  }
};
