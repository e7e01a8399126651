/*
 * Looks up the descent weights by id through the shared base.
 */
#pragma once

#include "data/ConfigTableManager.h"
#include "data/Config_ValueTable.h"

class Config_ValueTableManager final : public ConfigTableManager<Config_ValueTable> {};
