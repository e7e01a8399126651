/*
 * Collects the time of each frame and boils a run down to percentiles, a maximum and counts of
 * slow frames, then writes them as JSON. Add puts every time in two places: a ring holding the
 * latest kKept values, and a histogram whose size does not grow with the run. Summarise sorts the
 * ring while it still holds the whole run and walks the histogram once it doesn't. ToJson and
 * WriteJson are static and work from a finished Summary, so the caller summarises first and passes
 * the result in.
 */
#include "engine/FrameStats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/Log.h"

namespace engine {

namespace {
constexpr size_t kFineBins = 10000;   // 0.01 ms each, below 100 ms
constexpr size_t kCoarseBins = 9900;  // 1 ms each, 100 ms to 10 s; one more bin above
}  // namespace

// Gives 16.5 ms bin 1650 and 250.4 ms bin 10150; 10 s and more share the last bin, 19900.
size_t FrameStats::Bin(double ms) {
  // Written as a negation so that NaN lands in bin 0 along with zero and negative times.
  if (!(ms > 0)) return 0;
  // Just under 100 ms the product can round up to 10000, which is the first coarse bin, hence the
  // min.
  if (ms < 100) return std::min(kFineBins - 1, static_cast<size_t>(ms * 100));
  return std::min(kFineBins + kCoarseBins, kFineBins + static_cast<size_t>(ms - 100));
}

// The inverse of Bin, to half a bin: 1650 gives 16.505 ms and 10150 gives 250.5 ms.
double FrameStats::BinMiddle(size_t bin) {
  return bin < kFineBins ? (double(bin) + 0.5) / 100 : 100 + double(bin - kFineBins) + 0.5;
}

void FrameStats::Add(double ms) {
  if (ring_.size() < kKept) {
    ring_.push_back(ms);
  } else {
    ring_[next_] = ms;
    // Moves only once the ring is full, so from then on next_ is the oldest entry, and before that
    // it stays 0.
    next_ = (next_ + 1) % kKept;
  }
  // Allocated by the first frame after construction or Clear; the extra bin takes everything from
  // 10 s up.
  if (bins_.empty()) bins_.assign(kFineBins + kCoarseBins + 1, 0);
  ++bins_[Bin(ms)];
  ++count_;
  // Strictly greater, so a frame of exactly 25 ms is not counted; Of must draw the line at the
  // same place.
  over25_ += ms > 25.0;
  over50_ += ms > 50.0;
  max_ = count_ == 1 ? ms : std::max(max_, ms);
}

void FrameStats::Clear() {
  ring_.clear();
  next_ = 0;
  bins_.clear();
  count_ = over25_ = over50_ = 0;
  max_ = 0;
}

std::vector<double> FrameStats::Last(size_t n) const {
  n = std::min(n, ring_.size());
  std::vector<double> out;
  out.reserve(n);
  // With a full ring, next_ = 3 and n = 2, this reads slots 1 and 2, the two written last. An
  // empty ring never enters the loop, so there is no modulo by zero.
  for (size_t i = ring_.size() - n; i < ring_.size(); ++i) out.push_back(ring_[(next_ + i) % ring_.size()]);
  return out;
}

// Takes its own copy because it sorts.
FrameStats::Summary FrameStats::Of(std::vector<double> t) {
  Summary s;
  s.frames = static_cast<int64_t>(t.size());
  if (t.empty()) return s;
  std::sort(t.begin(), t.end());
  auto rank = [&](double p) {
    // Ranks count from 1: of 10 times, p90 is the 9th (index 8) and p99 the 10th, as 9.9 rounds
    // up.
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

FrameStats::Summary FrameStats::Summarise() const {
  if (count_ <= static_cast<int64_t>(kKept)) return Of(Last(kKept));
  Summary s;
  s.frames = count_;
  s.max = max_;
  s.over25 = over25_;
  s.over50 = over50_;
  // Nearest rank, as Of does, read off the histogram.
  auto rank = [&](double p) {
    const int64_t want = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(p * double(count_))), 1, count_);
    int64_t seen = 0;
    // Stops at the bin where the running total reaches the wanted rank. A bin's middle can lie
    // above the longest frame, so the result is capped at max_.
    for (size_t b = 0; b < bins_.size(); ++b)
      if ((seen += bins_[b]) >= want) return std::min(BinMiddle(b), max_);
    return max_;
  };
  s.p50 = rank(0.50);
  s.p90 = rank(0.90);
  s.p99 = rank(0.99);
  return s;
}

FrameStats::Summary FrameStats::SummariseLast(size_t n) const { return Of(Last(n)); }

std::string FrameStats::ToJson(const Summary& s, double first_frame_ms, int64_t rasters_after_startup,
                               const std::vector<double>& scene_first, const Extra& extra) {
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
  if (extra.interactive_ms > 0) j["interactive_title_ms"] = ms(extra.interactive_ms);
  if (extra.rss_interactive_mb > 0) j["rss_at_title_mb"] = ms(extra.rss_interactive_mb);
  if (extra.rss_exit_mb > 0) j["rss_at_exit_mb"] = ms(extra.rss_exit_mb);
  if (extra.rss_peak_mb > 0) j["rss_peak_mb"] = ms(extra.rss_peak_mb);
  // The count decides for both keys, so the megabytes never appear without it.
  if (extra.rasters_held > 0) {
    j["rasters_held_mb"] = ms(extra.rasters_mb);
    j["rasters_held"] = extra.rasters_held;
  }
  if (!extra.texture_mb.empty()) {
    nlohmann::json kinds = nlohmann::json::object();
    for (const auto& [kind, mb] : extra.texture_mb) kinds[kind] = ms(mb);
    j["texture_mb"] = std::move(kinds);
  }
  // Parsed so that it nests as an array instead of an escaped string; malformed text makes parse
  // throw.
  if (!extra.slowest_frames_json.empty()) j["slowest_frames"] = nlohmann::json::parse(extra.slowest_frames_json);
  if (!extra.marked_frames_json.empty()) j["marked_frames"] = nlohmann::json::parse(extra.marked_frames_json);
  if (!extra.late_frames_json.empty()) j["late_frames"] = nlohmann::json::parse(extra.late_frames_json);
  if (!extra.phase_mean_ms.empty()) {
    nlohmann::json phases = nlohmann::json::object();
    for (const auto& [phase, v] : extra.phase_mean_ms) phases[phase] = ms(v);
    j["phase_mean_ms"] = std::move(phases);
  }
  if (!extra.work_mean_ms.empty()) {
    nlohmann::json works = nlohmann::json::object();
    // One decimal more than ms() keeps, so a mean of 0.0004 ms does not become 0.
    for (const auto& [work, v] : extra.work_mean_ms) works[work] = std::round(v * 1e4) / 1e4;
    j["work_mean_ms"] = std::move(works);
  }
  return j.dump(2);
}

bool FrameStats::WriteJson(const std::filesystem::path& file, const Summary& s, double first_frame_ms,
                           int64_t rasters_after_startup, const std::vector<double>& scene_first, const Extra& extra) {
  std::ofstream out(file, std::ios::trunc);
  out << ToJson(s, first_frame_ms, rasters_after_startup, scene_first, extra) << '\n';
  // A failed open or write leaves the stream in a failed state, so this one check covers them all.
  if (!out.flush()) {
    Log::Error("cannot write the frame statistics to {}", file.string());
    return false;
  }
  return true;
}

}  // namespace engine
