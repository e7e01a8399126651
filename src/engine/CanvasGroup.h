#pragma once

#include "engine/ui/CanvasGroup.h"
