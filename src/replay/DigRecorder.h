#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "replay/DigRecording.h"

namespace engine {
class World;
}  // namespace engine

// Records every dig as it is played, for a playback through the real scene: it keeps the last
// frames before a dig (their random state, stored profile, clock, step and input), and from
// the frame a dig starts until its haul is counted every step and input event. The recording
// is saved under the profile's last-dig key when the dig ends.
class DigRecorder {
 public:
  // Frames kept before the dig's start: a start button's press animation runs first (more
  // while the host has a request open then).
  static constexpr size_t kLeadFrames = 30;

  // Starts watching the world's frames; again for the same world does nothing, and so does a
  // recorder switched off (the baseline of a benchmark).
  static void Install(engine::World& world);
  static inline bool enabled = true;
  static void Uninstall();
  // The home screen starts a dig (in that frame).
  static void OnDigStart();
  // The results counted the dig's haul; true when its recording was saved.
  static bool OnDigEnd(int32_t depth, const std::vector<int32_t>& normal, const std::vector<int32_t>& rare,
                       int64_t haul);
  static bool recording();

  // While set, a playback runs: dig ends go here and nothing is recorded or saved.
  using EndHandler =
      std::function<void(int32_t depth, const std::vector<int32_t>&, const std::vector<int32_t>&, int64_t haul)>;
  static void SetPlayback(EndHandler on_end);
  // The ground is about to be laid out: a recording notes the random state it is laid out
  // from; a playback's layout handler (set by the playback alone) puts the recorded one back.
  static void BeforeLayout();
  static void SetLayoutHandler(std::function<void()> handler);

  // A value a dig reads that lives only in memory (a counter of the home screen, the wheel's
  // cash guarantee...): kept with the frames before a dig and put back by a playback. Tracking
  // a name again replaces it; its owner untracks it before it goes away.
  static void Track(const std::string& name, std::function<int64_t()> get, std::function<void(int64_t)> set);
  static void Untrack(const std::string& name);
  template <typename T>
  static void TrackValue(const std::string& name, T& value) {
    Track(name, [&value] { return static_cast<int64_t>(value); }, [&value](int64_t v) { value = static_cast<T>(v); });
  }
  // The tracked values now, and back (names not tracked now are skipped).
  static std::map<std::string, int64_t> RuntimeValues();
  static void SetRuntimeValues(const std::map<std::string, int64_t>& values);

  // A host ad was closed (by the player, or the automatic digs): a video, watched to the end or
  // not, or a page. The start-up tells it of the ads network's answers.
  static void OnAdAnswer(bool video, bool watched);
  // The ads network's mode, kept with each recording; set by the start-up.
  static inline std::string ads_mode;

  // The random source's state as text, and back (false for text that is not one).
  static std::string RandomState();
  static bool SetRandomState(const std::string& text);
};
