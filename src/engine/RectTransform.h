#pragma once

#include "engine/ui/RectTransform.h"
