/*
 * Binds the extra texts to the shared loading and id lookup.
 */
#pragma once

#include "data/ConfigTableManager.h"
#include "data/Config_ExtraWords.h"

class Config_ExtraWordsManager final : public ConfigTableManager<Config_ExtraWords> {};
