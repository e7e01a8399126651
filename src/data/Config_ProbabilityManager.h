/*
 * Keeps the chances per band, in file order and by id.
 */
#pragma once

#include "data/ConfigTableManager.h"
#include "data/Config_Probability.h"

class Config_ProbabilityManager final : public ConfigTableManager<Config_Probability> {};
