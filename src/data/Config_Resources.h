/*
 * Defines one row of the item table as plain members, with a list that ties each column name to
 * the member holding it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/LocalConfigManager.h"

// One collectible item; row n is item ItemIds::kFirstNormal + n, its rare form ItemIds::kFirstRare + n.
class Config_Resources {
 public:
  int32_t id = 0;
  std::string model_id;
  int32_t name = 0;
  int32_t content = 0;
  // ConfigRanges::Check refuses a negative value in this field and in the price, award and weight
  // fields that follow; zero is allowed.
  int32_t normal_depth = 0;
  int32_t normal_price = 0;
  int32_t normal_first_price = 0;
  int32_t normal_unlock_award = 0;
  int32_t rare_weight = 0;
  int32_t rare_price = 0;
  int32_t rare_first_price = 0;
  int32_t rare_unlock_award = 0;
  // Must be at least 1 to pass ConfigRanges::Check, so a row left at this default stops start-up.
  int32_t award_multiple = 0;

  static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Resources>>& Fields() {
    // Built on the first call and shared afterwards. A new member needs its own entry here to be
    // tied to a column.
    static const std::vector<Pebblekit::LocalConfigManager::Field<Config_Resources>> fields = {
        {"id", &Config_Resources::id},
        {"model_id", &Config_Resources::model_id},
        {"name", &Config_Resources::name},
        {"content", &Config_Resources::content},
        {"normal_depth", &Config_Resources::normal_depth},
        {"normal_price", &Config_Resources::normal_price},
        {"normal_first_price", &Config_Resources::normal_first_price},
        {"normal_unlock_award", &Config_Resources::normal_unlock_award},
        {"rare_weight", &Config_Resources::rare_weight},
        {"rare_price", &Config_Resources::rare_price},
        {"rare_first_price", &Config_Resources::rare_first_price},
        {"rare_unlock_award", &Config_Resources::rare_unlock_award},
        {"award_multiple", &Config_Resources::award_multiple},
    };
    return fields;
  }
};
