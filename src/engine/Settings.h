#pragma once

#include <map>
#include <string>

namespace engine {

// Build settings from "settings.json" in the resource roots. Any key can be overridden by the
// environment variable DELVORA_<KEY IN UPPER CASE> or by a command-line override.
class Settings {
 public:
  // Reads "settings.json" from the resource roots; a missing file leaves every value at its default.
  static void Load();
  static std::string Get(const std::string& key, const std::string& def = "");
  static void Override(const std::string& key, const std::string& value);
  // Tests: back to the file's values with no overrides.
  static void Reset();
};

}  // namespace engine
