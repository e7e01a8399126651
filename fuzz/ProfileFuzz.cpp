// InitPlayerData over a fuzzed store: lines "key=value" (a value starting with '!' is stored as
// it stands, any other is enciphered under the shipped key, as a save would hold it). Whatever
// was stored, the loaded profile is one the game can play, and a second start reads it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTables.h"
#include "data/PlayerDataManager.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Settings.h"
#include "framework/DataEncryption.h"

namespace {
using PD = PlayerDataManager;

void Check() {
  if (PD::coin < 0) std::abort();
  if (PD::current_selsetor_role < 1 || PD::current_selsetor_role > PD::kRobotCount) std::abort();
  if (PD::normal_item_picture.size() != PD::rare_item_picture.size()) std::abort();
  if (PD::normal_item_picture.size() < LoadConfigData::_Config_ResourcesManager.GetList().size()) std::abort();
  if (PD::logout_award_time < 0 || PD::logout_award_time > PD::kMaxLogoutAward) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartProfileTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto store = std::make_shared<engine::MemoryPrefStore>();
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string value = line.substr(eq + 1);
    store->SetString(line.substr(0, eq), !value.empty() && value[0] == '!'
                                             ? value.substr(1)
                                             : Pebblekit::DataEncryption::Encrypt(value));
  }
  engine::PrefStore::Install(store);
  PD::ResetForTests();
  PD::InitPlayerData();
  Check();
  const auto normal = PD::normal_item_picture, rare = PD::rare_item_picture;
  const int64_t coin = PD::coin;
  PD::ResetForTests();
  PD::InitPlayerData();
  Check();
  if (PD::normal_item_picture != normal || PD::rare_item_picture != rare || PD::coin != coin) std::abort();
  engine::PrefStore::Install(nullptr);
  engine::Log::ClearCaptured();
  return 0;
}
