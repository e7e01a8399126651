#pragma once

#include "engine/ui/Button.h"
