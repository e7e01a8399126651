/*
 * Resolves a setting by trying its sources in a fixed order: override, environment, file, then the
 * caller's default. State shared by the whole process is filled from the file on the first lookup,
 * and a later load replaces the file's values but keeps the overrides.
 */
#include "engine/Settings.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>

#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {
namespace {

struct SettingsState {
  std::map<std::string, std::string> file;
  std::map<std::string, std::string> overrides;
  bool loaded = false;
};

SettingsState& State() {
  static SettingsState s;
  return s;
}

// Each character that is not alphanumeric becomes an underscore, so "ui.scale" reads
// DELVORA_UI_SCALE and "ui-scale" shares it.
std::string EnvName(const std::string& key) {
  std::string name = "DELVORA_";
  for (char c : key) name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : '_';
  return name;
}

}  // namespace

void Settings::Load() {
  SettingsState& s = State();
  s.file.clear();
  // Set before reading, so a missing or malformed file is not tried again by every Get.
  s.loaded = true;
  auto text = Resources::LoadText("settings.json");
  if (!text) return;
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) {
    Log::Error("settings.json is not a JSON object; using defaults");
    return;
  }
  for (auto& [k, v] : json.items()) s.file[k] = v.is_string() ? v.get<std::string>() : JsonText(v);
}

std::string Settings::Get(const std::string& key, const std::string& def) {
  SettingsState& s = State();
  if (!s.loaded) Load();
  if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
  // A variable set to an empty string still wins over the file.
  if (const char* env = std::getenv(EnvName(key).c_str())) return env;
  if (auto it = s.file.find(key); it != s.file.end()) return it->second;
  return def;
}

void Settings::Override(const std::string& key, const std::string& value) { State().overrides[key] = value; }

void Settings::Reset() {
  State().overrides.clear();
  Load();
}

}  // namespace engine
