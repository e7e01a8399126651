#include "engine/FrameStats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/Log.h"

namespace engine {

void FrameStats::Add(double ms) { times_.push_back(ms); }

FrameStats::Summary FrameStats::Of(std::vector<double> t) {
  Summary s;
  s.frames = static_cast<int64_t>(t.size());
  if (t.empty()) return s;
  std::sort(t.begin(), t.end());
  auto rank = [&](double p) {
    const size_t i = static_cast<size_t>(std::ceil(p * double(t.size()))) ;
    return t[std::clamp<size_t>(i, 1, t.size()) - 1];
  };
  s.p50 = rank(0.50);
  s.p90 = rank(0.90);
  s.p99 = rank(0.99);
  s.max = t.back();
  s.over25 = t.end() - std::upper_bound(t.begin(), t.end(), 25.0);
  s.over50 = t.end() - std::upper_bound(t.begin(), t.end(), 50.0);
  return s;
}

FrameStats::Summary FrameStats::Summarise() const { return Of(times_); }

FrameStats::Summary FrameStats::SummariseLast(size_t n) const {
  const size_t from = times_.size() > n ? times_.size() - n : 0;
  return Of(std::vector<double>(times_.begin() + std::ptrdiff_t(from), times_.end()));
}

std::string FrameStats::ToJson(const Summary& s, double first_frame_ms, int64_t rasters_after_startup,
                               const std::vector<double>& scene_first) {
  auto ms = [](double v) { return std::round(v * 1000.0) / 1000.0; };
  nlohmann::json j = {{"frames", s.frames},
                      {"p50_ms", ms(s.p50)},
                      {"p90_ms", ms(s.p90)},
                      {"p99_ms", ms(s.p99)},
                      {"max_ms", ms(s.max)},
                      {"frames_over_25ms", s.over25},
                      {"frames_over_50ms", s.over50},
                      {"first_frame_ms", ms(first_frame_ms)},
                      {"rasters_after_startup", rasters_after_startup}};
  nlohmann::json firsts = nlohmann::json::array();
  for (double v : scene_first) firsts.push_back(ms(v));
  j["scene_first_frames_ms"] = std::move(firsts);
  return j.dump(2);
}

bool FrameStats::WriteJson(const std::filesystem::path& file, const Summary& s, double first_frame_ms,
                           int64_t rasters_after_startup, const std::vector<double>& scene_first) {
  std::ofstream out(file, std::ios::trunc);
  out << ToJson(s, first_frame_ms, rasters_after_startup, scene_first) << '\n';
  if (!out.flush()) {
    Log::Error("cannot write the frame statistics to {}", file.string());
    return false;
  }
  return true;
}

}  // namespace engine
