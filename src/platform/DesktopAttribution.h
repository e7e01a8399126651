#pragma once

#include <string>

#include "services/AttributionClient.h"

// The desktop attribution client: the install's conversion data comes from --install-source or
// the "install_source" setting ("organic" or "non-organic").
class DesktopAttribution : public AttributionClient {
 public:
  explicit DesktopAttribution(std::string install_source) : install_source_(std::move(install_source)) {}

  void Setup(const std::string& dev_key, const std::string& app_id) override;
  // Answers through the message queue, so the game reads it on the next frame.
  void Init(const std::string& dev_key, const std::string& callback_node) override;

  // The conversion data of an install source as JSON object text.
  static std::string ConversionData(const std::string& install_source, const std::string& app_id);
  static bool IsValidSource(const std::string& s) { return s == "organic" || s == "non-organic"; }

 private:
  std::string install_source_;
  std::string app_id_;
};
