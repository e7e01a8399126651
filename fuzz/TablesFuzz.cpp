// The real table managers on arbitrary texts (up to eight, split at NUL bytes, in load order;
// a missing part is a missing file), then the range check, then a first start of the profile
// on the tables it let through: nothing crashes, and what passes the check is playable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzTables.h"
#include "data/ConfigRanges.h"
#include "data/PlayerDataManager.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetConsole(false);
  engine::Clock::Install(std::make_shared<engine::FakeClock>(1'700'000'000.0));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < fuzz::kTables.size()) parts.emplace_back();
    else parts.back() += static_cast<char>(data[i]);
  }
  LoadConfigData::ResetForTests();
  try {
    for (size_t i = 0; i < fuzz::kTables.size(); ++i) fuzz::LoadTable(i, i < parts.size() ? &parts[i] : nullptr);
    ConfigRanges::Check();
  } catch (const std::runtime_error&) {
    engine::Log::ClearCaptured();
    return 0;
  }
  // The check let them through: a first start must find a level and a whole album.
  auto store = std::make_shared<engine::MemoryPrefStore>();
  engine::PrefStore::Install(store);
  PlayerDataManager::ResetForTests();
  PlayerDataManager::InitPlayerData();
  const size_t items = LoadConfigData::_Config_ResourcesManager.GetList().size();
  if (PlayerDataManager::fish_line_length < 1 || PlayerDataManager::fish_line_strength < 1) std::abort();
  if (PlayerDataManager::normal_item_picture.size() != PlayerDataManager::rare_item_picture.size()) std::abort();
  if (PlayerDataManager::normal_item_picture.size() < items) std::abort();
  if (PlayerDataManager::level_coin_mutiple < 1) std::abort();
  engine::PrefStore::Install(nullptr);
  engine::Log::ClearCaptured();
  return 0;
}
