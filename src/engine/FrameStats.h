#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// What a windowed run adds to its frame figures: start-up to the title taking a tap, resident
// memory then and at the end, and the slowest frames' breakdown (a JSON array). Zero or
// empty: left out.
struct FrameStatsExtra {
  double interactive_ms = 0;
  double rss_interactive_mb = 0, rss_exit_mb = 0, rss_peak_mb = 0;
  // What the sprite rasters held at the end take as 32-bit pixels, and how many there are.
  double rasters_mb = 0;
  int rasters_held = 0;
  // Megabytes of live textures by what they are for ("world_sprites", "ui_sprites", "text",
  // "other"), at the end.
  std::vector<std::pair<std::string, double>> texture_mb;
  std::string slowest_frames_json;
  // The frames with marks (FrameProfile::MarkedJson), the late ones (LateJson) and the mean
  // time of each phase of the loop.
  std::string marked_frames_json;
  std::string late_frames_json;
  std::vector<std::pair<std::string, double>> phase_mean_ms;
  // The same for the slow work (render, text, upload...), over every frame.
  std::vector<std::pair<std::string, double>> work_mean_ms;
};

// Frame-time figures of a run: the time between presented frames, in milliseconds. Memory stays
// flat over any run: the last kKept frames are kept as they are, every frame in a histogram
// (0.01 ms wide below 100 ms, 1 ms wide up to 10 s). The figures are exact while the run is no
// longer than kKept frames; after that the percentiles come from the histogram.
class FrameStats {
 public:
  struct Summary {
    int64_t frames = 0;
    double p50 = 0, p90 = 0, p99 = 0, max = 0;
    int64_t over25 = 0, over50 = 0;
  };

  static constexpr size_t kKept = size_t{1} << 16;

  using Extra = FrameStatsExtra;

  void Add(double ms);
  void Clear();
  int64_t count() const { return count_; }
  // Nearest-rank percentiles over every frame added.
  Summary Summarise() const;
  // The same over the last n frames (the live overlay).
  Summary SummariseLast(size_t n) const;

  // The figures as one JSON object, with the first frame's time, the rasters made after
  // start-up and the time of each scene's first frame (counted in the figures too); false
  // (and an error line) when the file cannot be written.
  static std::string ToJson(const Summary& s, double first_frame_ms, int64_t rasters_after_startup,
                            const std::vector<double>& scene_first_frames_ms = {}, const Extra& extra = {});
  static bool WriteJson(const std::filesystem::path& file, const Summary& s, double first_frame_ms,
                        int64_t rasters_after_startup, const std::vector<double>& scene_first_frames_ms = {},
                        const Extra& extra = {});

 private:
  static Summary Of(std::vector<double> times);
  // The kept frames, oldest first, at most the last n.
  std::vector<double> Last(size_t n) const;
  static size_t Bin(double ms);
  static double BinMiddle(size_t bin);

  std::vector<double> ring_;  // the last kKept frames; next_ is where the next one goes
  size_t next_ = 0;
  std::vector<int64_t> bins_;
  int64_t count_ = 0, over25_ = 0, over50_ = 0;
  double max_ = 0;
};

}  // namespace engine
