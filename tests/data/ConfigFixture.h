/*
 * Points the config loader at a private temporary directory, so a data test sees just the tables
 * it wrote itself. A ConfigFixture takes over process-wide state (resource roots, captured log,
 * loaded tables, language map) when built and gives it back when destroyed, so it has to outlive
 * the code that reads those tables. The usual order is to build it, write the minimal tables,
 * overwrite the ones under test, then call LoadConfigData::Init. ErrorLines then reads what the
 * loader logged.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/GameLanguage.h"
#include "data/LoadConfigData.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace datatest {

// A throw-away resource root holding only the tables a test writes; restores the roots after.
class ConfigFixture {
 public:
  // The process id keeps parallel test runs apart, but two live fixtures with the same name in one
  // process would share a directory. The present roots are copied here, before the body replaces
  // them.
  explicit ConfigFixture(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("delvora_" + name + "_" + std::to_string(::getpid()))),
        saved_roots_(engine::Resources::Roots()) {
    // A run that was killed may have left files behind, and a stale table would hide a missing
    // one, so the directory is emptied first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "Config");
    engine::Resources::SetRoots({dir_});
    engine::Log::SetConsole(false);
    // ErrorLines reports what was captured since this point, so tests can compare exact counts.
    engine::Log::ClearCaptured();
    LoadConfigData::ResetForTests();
    GameLanguage::words.Clear();
  }
  ~ConfigFixture() {
    engine::Resources::SetRoots(saved_roots_);
    std::filesystem::remove_all(dir_);
    LoadConfigData::ResetForTests();
    GameLanguage::words.Clear();
  }
  ConfigFixture(const ConfigFixture&) = delete;
  ConfigFixture& operator=(const ConfigFixture&) = delete;

  // Replaces an existing table of that name, which is how tests override one minimal table. The
  // stream is a temporary, so the file is flushed and closed before the next statement reads it.
  void Write(const std::string& table, const std::string& text) {
    std::ofstream(dir_ / "Config" / (table + ".xml"), std::ios::binary) << text;
  }
  // A table of rows given as attribute texts.
  void WriteRows(const std::string& table, const std::vector<std::string>& rows) {
    // The row texts go in unescaped, so the caller supplies well-formed attributes. With no rows
    // the result is still a valid document with an empty root.
    std::string text = "<Table>\n";
    for (const auto& r : rows) text += "  <" + table + " " + r + "/>\n";
    Write(table, text + "</Table>\n");
  }

  // The smallest set of tables the profile needs: 4 items, 5 levels, 3 bands.
  void WriteMinimalTables(int items = 4) {
    WriteRows("Config_Words", {R"(id="55" zh="标题" en="Title")", R"(id="58" zh="领取" en="Claim")"});
    WriteRows("Config_ValueTable", {R"(id="1001" weight="1")"});
    std::vector<std::string> res;
    for (int i = 0; i < items; ++i) {
      const std::string id = std::to_string(1001 + i);
      // Figures grow with the index so that a mixed-up row shows. For i = 1 the id is 1002, the
      // normal price 20, the rare price 100 and the award multiple 4.
      res.push_back("id=\"" + id + "\" model_id=\"m\" name=\"" + id + "\" content=\"" + id +
                    "\" normal_depth=\"10\" normal_price=\"" + std::to_string(10 * (i + 1)) +
                    "\" normal_first_price=\"100\" normal_unlock_award=\"0\" rare_weight=\"5\" rare_price=\"" +
                    std::to_string(50 * (i + 1)) + "\" rare_first_price=\"500\" rare_unlock_award=\"0\" award_multiple=\"" +
                    std::to_string(3 + i) + "\"");
    }
    WriteRows("Config_Resources", res);
    WriteRows("Config_GameLottery", {R"(id="1" orginal="1" non_orginal="1")", R"(id="5" orginal="0" non_orginal="1")"});
    WriteRows("Config_Lottery", {R"(id="1" first="1" second="1" third="1" item_id_1="2001" item_id_2="2001" item_id_3="2001")"});
    std::vector<std::string> levels;
    for (int l = 1; l <= 5; ++l) {
      // Level 3 gives oil capacity 30, loading capacity 15, offline income 3 and cost 300, so a
      // value read from the wrong column differs from the right one.
      levels.push_back("id=\"" + std::to_string(l) + "\" oil_capacity=\"" + std::to_string(10 * l) +
                       "\" loading_capacity=\"" + std::to_string(5 * l) + "\" offline_income=\"" +
                       std::to_string(l) + "\" cost=\"" + std::to_string(100 * l) + "\"");
    }
    WriteRows("Config_Level", levels);
    WriteRows("Config_Probability", {R"(id="0" rare_probability="1" garbage_probability="30" bottle_probability="0.5")",
                                     R"(id="1" rare_probability="5" garbage_probability="30" bottle_probability="0.5")",
                                     R"(id="2" rare_probability="9" garbage_probability="25" bottle_probability="0.5")"});
    // These rows are fixed and name ids up to 1004, even when fewer items are asked for.
    WriteRows("Config_Ground", {R"(id="0" items="1001,1001")", R"(id="1" items="1001,1002,1002")",
                                R"(id="2" items="1002,1003,1004,1004")"});
    WriteRows("Config_ExtraWords", {});
  }

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::filesystem::path> saved_roots_;
};

inline std::vector<std::string> ErrorLines() {
  std::vector<std::string> out;
  for (const auto& line : engine::Log::Captured()) {
    if (line.level == engine::Log::Level::ERROR) out.push_back(line.text);
  }
  return out;
}

}  // namespace datatest
