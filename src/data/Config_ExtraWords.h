#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/LocalConfigManager.h"

// Texts of our own beside the game's word table (the desktop host's screens, unit marks), in
// an id range of their own so that no word of the game's table changes meaning.
class Config_ExtraWords {
 public:
  int32_t id = 0;
  std::string zh;
  std::string en;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_ExtraWords>>& Fields() {
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_ExtraWords>> fields = {
        {"id", &Config_ExtraWords::id},
        {"zh", &Config_ExtraWords::zh},
        {"en", &Config_ExtraWords::en},
    };
    return fields;
  }
};
