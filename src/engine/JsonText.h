#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace engine {

// A JSON value as text that never throws: bytes that are not UTF-8 (a setting, an environment
// variable) become U+FFFD instead of aborting the dump.
inline std::string JsonText(const nlohmann::json& j, int indent = -1) {
  return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
