/*
 * Loads the game's tables into their static managers at start-up and stops on the first one that
 * fails. Init passes each manager through LoadTable, then checks that the two word tables share no
 * id. Failures are logged before they are thrown, so the log names the cause even if the caller
 * only ends the program.
 */
#include "data/LoadConfigData.h"

#include <stdexcept>
#include <string>

#include "engine/Log.h"

namespace {

// A load can fail in two ways: LoadData throws, or it returns with a report whose file_ok is
// false. Both leave here as std::runtime_error.
template <typename Manager>
void LoadTable(Manager& manager) {
  try {
    manager.LoadData();
  } catch (const std::runtime_error& e) {
    engine::Log::Error(e.what());
    throw;
  }
  const auto& report = manager.LastReport();
  if (!report.file_ok) {
    const std::string message =
        "The table " + Manager::FileName() + " could not be read (" + report.file_error + ")";
    engine::Log::Error(message);
    throw std::runtime_error(message);
  }
}

// Both word tables feed one word map, so an id may be in only one of them.
void CheckWordsApart() {
  for (const auto& row : LoadConfigData::_Config_ExtraWordsManager.GetList()) {
    // The first shared id ends the load; otherwise one table's text would compete with the other's
    // for the same id in the word map.
    if (!LoadConfigData::_Config_WordsManager.JudgeHasData(row->id)) continue;
    const std::string message = Config_ExtraWordsManager::FileName() + ": word id " + std::to_string(row->id) +
                                " is already in " + Config_WordsManager::FileName();
    engine::Log::Error(message);
    throw std::runtime_error(message);
  }
}

}  // namespace

void LoadConfigData::Init() {
  LoadTable(_Config_WordsManager);
  LoadTable(_Config_ValueTableManager);
  LoadTable(_Config_ResourcesManager);
  LoadTable(_Config_GameLotteryManager);
  LoadTable(_Config_LotteryManager);
  LoadTable(_Config_LevelManager);
  LoadTable(_Config_ProbabilityManager);
  LoadTable(_Config_GroundManager);
  LoadTable(_Config_ExtraWordsManager);
  // Has to follow the loading of both word tables, as an empty one would let any clash pass.
  CheckWordsApart();
}

void LoadConfigData::ResetForTests() {
  _Config_WordsManager = {};
  _Config_ValueTableManager = {};
  _Config_ResourcesManager = {};
  _Config_GameLotteryManager = {};
  _Config_LotteryManager = {};
  _Config_LevelManager = {};
  _Config_ProbabilityManager = {};
  _Config_GroundManager = {};
  _Config_ExtraWordsManager = {};
}
