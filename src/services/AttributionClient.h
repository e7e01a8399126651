#pragma once

#include <string>

// The install-attribution client. Once initialised it answers with the install's conversion data
// as JSON object text, delivered as the message "onConversionDataSuccess" to the named node.
class AttributionClient {
 public:
  virtual ~AttributionClient() = default;
  virtual void Setup(const std::string& dev_key, const std::string& app_id) = 0;
  virtual void Init(const std::string& dev_key, const std::string& callback_node) = 0;
};
