#pragma once

// Values of the loaded tables that would break the game, refused at start-up: no upgrade
// levels, no ground rows, negative or zero capacities, odds that are not finite or outside
// 0-100, ground items that are not in the item table. The message names the file, the row
// (1-based, in file order), its id and the field.
class ConfigRanges {
 public:
  // Throws std::runtime_error on the first value out of range.
  static void Check();
};
