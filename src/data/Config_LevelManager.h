/*
 * Stores the upgrade levels; ConfigRanges refuses this table when empty.
 */
#pragma once

#include "data/ConfigTableManager.h"
#include "data/Config_Level.h"

class Config_LevelManager final : public ConfigTableManager<Config_Level> {};
