#pragma once

#include "data/Config_ExtraWordsManager.h"
#include "data/Config_GameLotteryManager.h"
#include "data/Config_GroundManager.h"
#include "data/Config_LevelManager.h"
#include "data/Config_LotteryManager.h"
#include "data/Config_ProbabilityManager.h"
#include "data/Config_ResourcesManager.h"
#include "data/Config_ValueTableManager.h"
#include "data/Config_WordsManager.h"

// The eight table managers of the game, and our own words beside them, for the life of the
// process; read-only once Init has run.
class LoadConfigData {
 public:
  static inline Config_WordsManager _Config_WordsManager;
  static inline Config_ValueTableManager _Config_ValueTableManager;
  static inline Config_ResourcesManager _Config_ResourcesManager;
  static inline Config_GameLotteryManager _Config_GameLotteryManager;
  static inline Config_LotteryManager _Config_LotteryManager;
  static inline Config_LevelManager _Config_LevelManager;
  static inline Config_ProbabilityManager _Config_ProbabilityManager;
  static inline Config_GroundManager _Config_GroundManager;
  static inline Config_ExtraWordsManager _Config_ExtraWordsManager;

  // Loads every table. A missing or malformed file, or a duplicate id (within a table, or
  // between the two word tables), stops start-up: the error is logged and thrown as
  // std::runtime_error naming the file (and the id).
  static void Init();

  // Tests: back to empty managers.
  static void ResetForTests();
};
