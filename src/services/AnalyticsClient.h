#pragma once

#include <string>

// The analytics service client as the game uses it. Reports nothing back.
class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void Start(const std::string& app_key, const std::string& channel) = 0;
  virtual void Event(const std::string& name) = 0;
  virtual void SetLevel(int level) = 0;
};
