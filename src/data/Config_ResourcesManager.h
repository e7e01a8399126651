/*
 * Holds the item table that ground item ids are checked against.
 */
#pragma once

#include "data/ConfigTableManager.h"
#include "data/Config_Resources.h"

class Config_ResourcesManager final : public ConfigTableManager<Config_Resources> {};
