/*
 * Writes game events and levels to analytics.jsonl, one JSON object per line. Event and SetLevel
 * build the record, and Append adds the time and the key and channel given to Start. A record that
 * comes before Start is logged and dropped.
 */
#include "platform/AnalyticsFile.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/JsonText.h"
#include "engine/Log.h"
#include "framework/TimeTools.h"

AnalyticsFile::AnalyticsFile(std::filesystem::path data_dir) : path_(std::move(data_dir) / "analytics.jsonl") {}

void AnalyticsFile::Start(const std::string& app_key, const std::string& channel) {
  app_key_ = app_key;
  channel_ = channel;
  started_ = true;
}

void AnalyticsFile::Event(const std::string& name) {
  Append(engine::JsonText(nlohmann::json{{"type", "event"}, {"event", name}}));
}

void AnalyticsFile::SetLevel(int level) { Append(engine::JsonText(nlohmann::json{{"type", "level"}, {"level", level}})); }

void AnalyticsFile::Append(const std::string& line) {
  if (!started_) {
    engine::Log::Error("analytics: not started, dropped {}", line);
    return;
  }
  auto j = nlohmann::json::parse(line);
  j["time"] = Pebblekit::TimeTools::GetCurrentTimestamp(false);
  j["key"] = app_key_;
  j["channel"] = channel_;
  // Opened anew for each record in append mode, so lines from earlier runs are kept.
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  out << engine::JsonText(j) << '\n';
  if (!out) engine::Log::Error("analytics: cannot write {}", path_.string());
}
