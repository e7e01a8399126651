// The eight real tables loaded from texts, shared by the fuzz targets.
#pragma once

#include <array>
#include <string>

#include <memory>

#include "data/LoadConfigData.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace fuzz {

// In the order LoadConfigData loads them.
inline constexpr std::array<const char*, 8> kTables = {"Config_Words",       "Config_ValueTable", "Config_Resources",
                                                       "Config_GameLottery", "Config_Lottery",    "Config_Level",
                                                       "Config_Probability", "Config_Ground"};

// Loads table i from text (none: missing); throws std::runtime_error on a duplicate id.
inline void LoadTable(size_t i, const std::string* text) {
  using L = LoadConfigData;
  switch (i) {
    case 0: L::_Config_WordsManager.LoadFromText(text); break;
    case 1: L::_Config_ValueTableManager.LoadFromText(text); break;
    case 2: L::_Config_ResourcesManager.LoadFromText(text); break;
    case 3: L::_Config_GameLotteryManager.LoadFromText(text); break;
    case 4: L::_Config_LotteryManager.LoadFromText(text); break;
    case 5: L::_Config_LevelManager.LoadFromText(text); break;
    case 6: L::_Config_ProbabilityManager.LoadFromText(text); break;
    case 7: L::_Config_GroundManager.LoadFromText(text); break;
  }
}

// A small sound set of tables (four items, five levels) for targets that fuzz something else.
inline void LoadSoundTables() {
  const std::string items = [] {
    std::string rows;
    for (int i = 0; i < 4; ++i) {
      const std::string id = std::to_string(1001 + i);
      rows += "<Config_Resources id=\"" + id + "\" model_id=\"m\" name=\"1\" content=\"1\" normal_depth=\"10\" "
              "normal_price=\"10\" normal_first_price=\"100\" normal_unlock_award=\"0\" rare_weight=\"5\" "
              "rare_price=\"50\" rare_first_price=\"500\" rare_unlock_award=\"0\" award_multiple=\"" +
              std::to_string(3 + i) + "\"/>";
    }
    return rows;
  }();
  const std::string texts[] = {
      "<Table><Config_Words id=\"1\" zh=\"a\" en=\"b\"/></Table>",
      "<Table><Config_ValueTable id=\"1001\" weight=\"1\"/></Table>",
      "<Table>" + items + "</Table>",
      "<Table><Config_GameLottery id=\"1\" orginal=\"1\" non_orginal=\"1\"/></Table>",
      "<Table><Config_Lottery id=\"1\" first=\"1\" second=\"1\" third=\"1\" item_id_1=\"1\" item_id_2=\"1\" "
      "item_id_3=\"1\"/></Table>",
      "<Table><Config_Level id=\"1\" oil_capacity=\"10\" loading_capacity=\"5\" offline_income=\"1\" cost=\"100\"/>"
      "<Config_Level id=\"2\" oil_capacity=\"20\" loading_capacity=\"10\" offline_income=\"2\" cost=\"200\"/></Table>",
      "<Table><Config_Probability id=\"0\" rare_probability=\"1\" garbage_probability=\"30\" "
      "bottle_probability=\"0.5\"/></Table>",
      "<Table><Config_Ground id=\"0\" items=\"1001,1002\"/></Table>",
  };
  for (size_t i = 0; i < kTables.size(); ++i) LoadTable(i, &texts[i]);
}

// What a target fuzzing the profile needs once: a quiet log, a fixed clock, the default key
// and the sound tables.
inline void StartProfileTarget() {
  engine::Log::SetConsole(false);
  engine::Clock::Install(std::make_shared<engine::FakeClock>(1'700'000'000.0));
  engine::Settings::Override("cipher_key", "Tn8Kq2Wz5Lc7Hv3Jx6Bm9Pr4Fs1Dg0Ya");
  LoadSoundTables();
}

}  // namespace fuzz
