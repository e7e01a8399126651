/*
 * Keeps the ground rows, whose item lists ConfigRanges parses at start-up.
 */
#pragma once

#include "data/ConfigTableManager.h"
#include "data/Config_Ground.h"

class Config_GroundManager final : public ConfigTableManager<Config_Ground> {};
