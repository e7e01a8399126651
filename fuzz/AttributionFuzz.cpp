// The attribution reply as the host could send it: any text. It opens the cash event only for
// a JSON object whose "af_status" is the text "Non-organic", and only once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzTables.h"
#include "data/PlayerDataManager.h"
#include "data/ProfileAnalytics.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Settings.h"

namespace {
using PD = PlayerDataManager;

bool Paid(const std::string& text) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  const auto s = j.find("af_status");
  return s != j.end() && s->is_string() && s->get<std::string>() == "Non-organic";
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartProfileTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::PrefStore::Install(std::make_shared<engine::MemoryPrefStore>());
  PD::ResetForTests();
  PD::InitPlayerData();
  struct Counted : ProfileAnalytics {
    int events = 0;
    void Event(const std::string&) override { ++events; }
  } counted;
  ProfileAnalytics::Wire(&counted);
  const bool paid = Paid(text);
  if (PD::OnConversionData(text) != paid) std::abort();
  if (PD::OnConversionData(text) != paid) std::abort();
  if (counted.events != (paid ? 1 : 0) || PD::isDollar != paid) std::abort();
  ProfileAnalytics::Wire(nullptr);
  engine::PrefStore::Install(nullptr);
  engine::Log::ClearCaptured();
  return 0;
}
