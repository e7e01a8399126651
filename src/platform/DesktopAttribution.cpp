/*
 * Builds the conversion data locally from the stored install source and posts it to the callback
 * node's queue. Setup has to run before Init, because Init puts the stored app id into the answer.
 */
#include "platform/DesktopAttribution.h"

#include <nlohmann/json.hpp>

#include "engine/JsonText.h"
#include "engine/Log.h"
#include "engine/World.h"

void DesktopAttribution::Setup(const std::string& dev_key, const std::string& app_id) { app_id_ = app_id; }

std::string DesktopAttribution::ConversionData(const std::string& install_source, const std::string& app_id) {
  const bool paid = install_source == "non-organic";
  nlohmann::json j = {{"af_status", paid ? "Non-organic" : "Organic"},
                      {"af_message", "desktop install"},
                      {"app_id", app_id},
                      {"is_first_launch", true}};
  // Only the exact text "non-organic" counts as paid and adds a campaign; anything else, even an
  // empty string, reads as Organic.
  if (paid) {
    j["media_source"] = "desktop_campaign";
    j["campaign"] = "desktop";
  }
  return engine::JsonText(j);
}

void DesktopAttribution::Init(const std::string& dev_key, const std::string& callback_node) {
  engine::World* w = engine::World::Current();
  if (w == nullptr) {
    engine::Log::Error("attribution: no world to answer {}", callback_node);
    return;
  }
  w->messages().Post(callback_node, "onConversionDataSuccess", ConversionData(install_source_, app_id_));
}
