#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "framework/AndroidTools.h"
#include "framework/Map.h"

// The sound effects and the vibration, each only while switched on in the options. Sounds go to
// five players in turn, so up to five overlap and a sixth cuts off the oldest.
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
  void OnDestroy() override;

  void PlayAudio(const std::string& audio_name);
  void OnVibrate(int time);
};
