#pragma once

#include <vector>

#include "engine/Node.h"

class TileData;

// One row of the grid: the tiles of columns 0 to 4; an entry is empty once its tile broke.
class GroundTile {
 public:
  std::vector<engine::Ref<TileData>> tile;
};
