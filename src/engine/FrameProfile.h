#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// Where a frame's time went: the main loop's phases and the pieces of work known to be slow
// that ran inside them. The slowest frames of a run are kept whole, so a stutter can be read
// off --frame-stats without a profiler. Only the main thread's work counts: the workers' time
// never delays a frame by itself.
class FrameProfile {
 public:
  // The loop's phases, in order (FINISH: the renderer completing the frame's drawing); one
  // frame's phases add up to the time between two presents.
  enum Phase { EVENTS, STEP, FINISH, WAIT, PRESENT, kPhases };
  // Work timed where it runs (nested inside a phase; RENDER inside STEP, the rest anywhere).
  enum Work {
    RENDER,          // drawing the scene (the render hook, a deferred frame's second draw)
    RASTER_WAIT,     // the main thread waiting for (or making) a raster
    UPLOAD,          // rasters turned into textures
    EVICT,           // textures let go over the budget
    TEXT,            // a label rasterised through the font
    INSTANTIATE,     // a template built into nodes (a scene, a panel)
    STORE_WRITE,     // a committed preference write
    AUDIO_LOAD,      // a sound read and decoded
    kWorks
  };
  static constexpr size_t kSlowest = 10;

  struct Frame {
    long long index = 0;
    double ms = 0;
    bool scene_first = false;  // a scene's first frame waits for its rasters by design
    std::array<double, kPhases> phase_ms{};
    std::array<double, kWorks> work_ms{};
    std::array<int, kWorks> work_count{};
  };

  // The recorder the main loop fills.
  static FrameProfile& Main();
  static double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  static const char* PhaseName(Phase p);
  static const char* WorkName(Work w);

  // Work done on other threads is not counted from now on.
  void BindToThisThread() { owner_ = std::this_thread::get_id(); }
  bool OnOwner() const { return owner_ == std::this_thread::get_id(); }

  void AddPhase(Phase p, double ms) { current_.phase_ms[p] += ms; }
  void AddWork(Work w, double ms);
  // Closes the frame that took ms between presents and starts the next.
  void EndFrame(long long index, double ms, bool scene_first = false);
  void Clear();

  // The slowest frames seen, slowest first.
  const std::vector<Frame>& slowest() const { return slowest_; }
  const Frame& current() const { return current_; }
  // The slowest frames as a JSON array (phases and work in ms, counts of work done).
  std::string SlowestJson() const;

  // Times a piece of work on the owner thread (elsewhere it costs a thread-id compare).
  class Scope {
   public:
    explicit Scope(Work w) : work_(w), on_(Main().OnOwner()), start_(on_ ? NowMs() : 0) {}
    ~Scope() {
      if (on_) Main().AddWork(work_, NowMs() - start_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Work work_;
    bool on_;
    double start_;
  };

 private:
  std::thread::id owner_ = std::this_thread::get_id();
  Frame current_;
  std::vector<Frame> slowest_;
};

}  // namespace engine
