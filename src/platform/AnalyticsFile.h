#pragma once

#include <filesystem>
#include <string>

#include "services/AnalyticsClient.h"

// The desktop analytics client: one JSON line per event appended to analytics.jsonl in the data dir.
class AnalyticsFile : public AnalyticsClient {
 public:
  explicit AnalyticsFile(std::filesystem::path data_dir);

  void Start(const std::string& app_key, const std::string& channel) override;
  void Event(const std::string& name) override;
  void SetLevel(int level) override;

  const std::filesystem::path& path() const { return path_; }

 private:
  void Append(const std::string& line);

  std::filesystem::path path_;
  std::string app_key_;
  std::string channel_;
  bool started_ = false;
};
