#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "framework/AndroidTools.h"
#include "framework/Map.h"

namespace Pebblekit {
class PanelSounds;
}

// The sound effects and the vibration, each only while switched on in the options. Sounds go to
// five players in turn, so up to five overlap and a sixth cuts off the oldest. The music, a loop
// for the dig and one for everything else, follows the sound switch on a channel of its own.
class MediaManager : public engine::Component {
 public:
  static inline MediaManager* intance = nullptr;

  // The engine's audio players behind the children "audio1" to "audio5", in that order.
  std::vector<int> audio_list;
  // Clip resource path by the clip's name ("gold" -> "audio/gold").
  Pebblekit::Map<std::string, std::string> audio_dict;
  int32_t index = 0;
  std::unique_ptr<Pebblekit::AndroidTools> atools;

  static constexpr int kPlayers = 5;

  // Before the first frame: publishes itself, its tools plug-in, the players and every clip of "audio".
  void Start() override;
  // Each frame: the music of the screen on top, none with the sound off.
  void Update() override;
  void OnDestroy() override;

  void PlayAudio(const std::string& audio_name);
  // The panels' press sounds, played by the audio manager once it started.
  static Pebblekit::PanelSounds& PressSounds();
  void OnVibrate(int time);

  static constexpr const char* kHomeMusic = "music/home";
  static constexpr const char* kDigMusic = "music/dig";
  // The track for the current panel ("" when the sound is off).
  static std::string MusicFor(const std::string& panel, bool audio_on);

 private:
  std::string missing_music_;
};
