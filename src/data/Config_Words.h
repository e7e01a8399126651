/*
 * Holds one text in two languages and, in Fields, the column names paired with their members.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/LocalConfigManager.h"

// Texts by word id, one column per language.
class Config_Words {
 public:
  // Must be unique within the table, since a repeated id makes loading fail.
  int32_t id = 0;
  std::string zh;
  std::string en;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Words>>& Fields() {
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Words>> fields = {
        {"id", &Config_Words::id},
        {"zh", &Config_Words::zh},
        {"en", &Config_Words::en},
    };
    return fields;
  }
};
