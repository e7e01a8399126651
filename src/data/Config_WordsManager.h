/*
 * Finds the game's texts by word id through the shared base.
 */
#pragma once

#include "data/ConfigTableManager.h"
#include "data/Config_Words.h"

class Config_WordsManager final : public ConfigTableManager<Config_Words> {};
