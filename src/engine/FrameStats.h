#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Frame-time figures of a run: the time between presented frames, in milliseconds.
class FrameStats {
 public:
  struct Summary {
    int64_t frames = 0;
    double p50 = 0, p90 = 0, p99 = 0, max = 0;
    int64_t over25 = 0, over50 = 0;
  };

  void Add(double ms);
  void Clear() { times_.clear(); }
  int64_t count() const { return static_cast<int64_t>(times_.size()); }
  // Nearest-rank percentiles over every frame added.
  Summary Summarise() const;
  // The same over the last n frames (the live overlay).
  Summary SummariseLast(size_t n) const;

  // The figures as one JSON object, with the first frame's time, the rasters made after
  // start-up and the time of each scene's first frame (counted in the figures too); false
  // (and an error line) when the file cannot be written.
  static std::string ToJson(const Summary& s, double first_frame_ms, int64_t rasters_after_startup,
                            const std::vector<double>& scene_first_frames_ms = {});
  static bool WriteJson(const std::filesystem::path& file, const Summary& s, double first_frame_ms,
                        int64_t rasters_after_startup, const std::vector<double>& scene_first_frames_ms = {});

 private:
  static Summary Of(std::vector<double> times);
  std::vector<double> times_;
};

}  // namespace engine
