/*
 * Gives the wheel sectors file-order access and lookup by id.
 */
#pragma once

#include "data/ConfigTableManager.h"
#include "data/Config_GameLottery.h"

class Config_GameLotteryManager final : public ConfigTableManager<Config_GameLottery> {};
