#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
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
    DISK_READ,       // a raster read back from the disk cache
    FONT_OPEN,       // a font opened at a new size
    kWorks
  };
  static constexpr size_t kSlowest = 10;
  // Marks kept for one frame, and frames with marks kept over a run (the first ones).
  static constexpr size_t kMarksPerFrame = 8;
  static constexpr size_t kMarkedFrames = 400;
  // Frames this long or longer (a missed vsync and more at 60 Hz) are kept whole in order, the
  // first kLateKept of a run, so the common cost of a late frame can be told from a stutter.
  static constexpr double kLateMs = 25.0;
  static constexpr size_t kLateKept = 300;

  struct Frame {
    long long index = 0;
    double ms = 0;
    bool scene_first = false;  // a scene's first frame waits for its rasters by design
    std::array<double, kPhases> phase_ms{};
    std::array<double, kWorks> work_ms{};
    std::array<int, kWorks> work_count{};
    // What happened in the frame that names its work: "scene game", "panel ResultPanel",
    // "sound audio/gold" (see Mark).
    std::vector<std::string> marks;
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
  // Names something the frame did (a scene or panel shown, a sound loaded), so a slow frame
  // can be told from the others by what ran in it. Owner thread only; elsewhere ignored.
  static void Mark(std::string what);
  void AddMark(std::string what);
  // Closes the frame that took ms between presents and starts the next.
  void EndFrame(long long index, double ms, bool scene_first = false);
  void Clear();

  // The slowest frames seen, slowest first.
  const std::vector<Frame>& slowest() const { return slowest_; }
  const Frame& current() const { return current_; }
  // The slowest frames as a JSON array (phases and work in ms, counts of work done, marks).
  std::string SlowestJson() const;
  // The frames that had marks, in order (at most kMarkedFrames), each with its time.
  const std::vector<Frame>& marked() const { return marked_; }
  // The same as a JSON array of {"frame", "ms", "marks"}.
  std::string MarkedJson() const;
  // The frames of kLateMs or more, in order, and as JSON (the shape of SlowestJson).
  const std::vector<Frame>& late() const { return late_; }
  std::string LateJson() const;
  // Frames ended, and each phase's mean over them (the common frame's cost).
  long long frames() const { return frames_; }
  double PhaseMeanMs(Phase p) const { return frames_ > 0 ? phase_sum_[p] / double(frames_) : 0; }
  double WorkMeanMs(Work w) const { return frames_ > 0 ? work_sum_[w] / double(frames_) : 0; }

  // Work with a name that takes this long or more is marked with it ("text Claim 2.1 ms").
  static constexpr double kMarkMs = 1.0;

  // Times a piece of work on the owner thread (elsewhere it costs a thread-id compare). With a
  // name (which must outlive the scope), the work is also marked when it took kMarkMs or more.
  class Scope {
   public:
    explicit Scope(Work w, std::string_view name = {})
        : work_(w), name_(name), on_(Main().OnOwner()), start_(on_ ? NowMs() : 0) {}
    ~Scope() {
      if (!on_) return;
      const double ms = NowMs() - start_;
      Main().AddWork(work_, ms);
      if (!name_.empty() && ms >= kMarkMs) Main().AddMark(Named(work_, name_, ms));
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Work work_;
    std::string_view name_;
    bool on_;
    double start_;
  };
  // "work name 2.1 ms", the name cut to a few dozen characters.
  static std::string Named(Work w, std::string_view name, double ms);

 private:
  std::thread::id owner_ = std::this_thread::get_id();
  Frame current_;
  std::vector<Frame> slowest_;
  std::vector<Frame> marked_;
  std::vector<Frame> late_;
  long long frames_ = 0;
  std::array<double, kPhases> phase_sum_{};
  std::array<double, kWorks> work_sum_{};
};

}  // namespace engine
