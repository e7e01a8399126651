#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "framework/ArchivingBase.h"

// What it takes to play a dig again through the real scene: the random source's state where
// the dig's ground was laid out and where the recording starts, the stored profile and the
// clock at that moment, every frame's time step and every input event stamped with its frame;
// and what the dig ended with, to check the playback against. The last dig's recording is kept
// in the profile under its own key.
class DigRecording : public Pebblekit::ArchivingBase {
 public:
  static constexpr const char* kKey = "lastdig";
  // Recordings without a version field are 1: they have no run-time values and no ads; those of
  // 2 do not say what was on screen before the dig.
  static constexpr int kVersion = 3;

  struct Steps {
    float dt = 0;
    int64_t count = 0;
  };
  // An input event, or (click not empty) a whole simulated tap on the button at that node
  // path, made between the frames before this one (the automatic digs press buttons so).
  struct Event {
    int64_t frame = 0;
    engine::Input::RecordedEvent event;
    std::string click;
  };

  std::string ground_random;
  std::string start_random;
  double start_clock = 0;
  // Stored (enciphered) values of the profile's keys at the start.
  std::map<std::string, std::string> profile;
  int screen_w = 540, screen_h = 960;
  // Run-length steps, oldest first.
  std::vector<Steps> steps;
  std::vector<Event> events;
  // A host ad the player closed (or the automatic digs did): a video, watched to the end or not,
  // or a page; made between the frames before this one, like a button press.
  struct AdAnswer {
    int64_t frame = 0;
    bool video = false;
    bool watched = false;
  };

  int version = kVersion;
  // Values the dig reads that live only while the process runs (the home screen's and the
  // wheel's counters, the album's new finds...), by name, as they were where the recording
  // starts. A name that is missing keeps what the playback's own start gave it.
  std::map<std::string, int64_t> runtime;
  // The ads network's mode the dig was played with; empty when not recorded.
  std::string ads_mode;
  std::vector<AdAnswer> ads;

  // What the player had on screen where the recording starts, for a playback to start from the
  // same: the home screen after the pop-ups it opened were dealt with, or one of them still up.
  struct Before {
    // The panel on top; empty when not recorded (the home screen).
    std::string top;
    // The pop-ups closed back to the home screen before it, each once, in the order first
    // closed; those the playback's home screen opens again are closed again (a declined chest).
    std::vector<std::string> closed;
    // The offline award waiting then, in seconds (the chest and its button); -1: not recorded.
    int64_t offline_award = -1;
  };
  Before before;

  int32_t depth = 0;
  std::vector<int32_t> normal, rare;
  int64_t haul = 0;

  void AddStep(float dt);
  int64_t FrameCount() const;
  // The step of frame i (0-based); 0 past the end.
  float StepAt(int64_t frame) const;

  std::string ToJson() const;
  // None (and the reason) for text that is not a whole recording.
  static std::optional<DigRecording> FromJson(const std::string& text, std::string* error = nullptr);
  bool Save() const;
  // The last dig's recording of the profile; none when there is none or it cannot be read.
  static std::optional<DigRecording> Load(std::string* error = nullptr);
};
