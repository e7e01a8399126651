/*
 * Loads the turntable segments and serves them by id or position.
 */
#pragma once

#include "data/ConfigTableManager.h"
#include "data/Config_Lottery.h"

class Config_LotteryManager final : public ConfigTableManager<Config_Lottery> {};
