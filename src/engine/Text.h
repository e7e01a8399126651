#pragma once

#include "engine/ui/Text.h"
