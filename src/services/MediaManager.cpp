/*
 * Plays named clips over the child players in turn and keeps the music matched to the panel on
 * top. Start fills audio_list and audio_dict; until then PlayAudio finds no player and returns.
 * Update compares the wanted track with the playing one each frame, so a new panel or a changed
 * sound option needs no call here.
 */
#include "services/MediaManager.h"

#include "data/PlayerDataManager.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "framework/PanelSounds.h"
#include "framework/UICenter.h"

namespace {

class ToPlayers final : public Pebblekit::PanelSounds {
  void Play(const std::string& name) override {
    if (MediaManager::intance) MediaManager::intance->PlayAudio(name);
  }
};

}  // namespace

Pebblekit::PanelSounds& MediaManager::PressSounds() {
  // Looks up the manager on each press, so panels can hold this object before Start has run.
  static ToPlayers sounds;
  return sounds;
}

void MediaManager::Start() {
  intance = this;
  atools = std::make_unique<Pebblekit::AndroidTools>();
  audio_list.clear();
  for (int i = 1; i <= kPlayers; ++i) {
    if (node()->Find("audio" + std::to_string(i)) == nullptr) {
      engine::Log::Error("MediaManager: no player node audio{}", i);
      continue;
    }
    // Player numbers start at 0 and node names at 1; a missing node leaves a gap without shifting
    // the others.
    audio_list.push_back(i - 1);
  }
  audio_dict.Clear();
  for (const std::string& path : engine::Resources::ListFolder("audio")) {
    const std::string name = path.substr(path.rfind('/') + 1);
    // Of clips with the same name, the first listed is kept.
    if (!audio_dict.ContainsKey(name)) audio_dict.Add(name, path);
  }
}

std::string MediaManager::MusicFor(const std::string& panel, bool audio_on) {
  if (!audio_on) return "";
  return panel == "GamePanel" ? kDigMusic : kHomeMusic;
}

void MediaManager::Update() {
  auto* ui = Pebblekit::UICenter::instance;
  std::string want = MusicFor(ui && ui->current_panel ? *ui->current_panel : "", PlayerDataManager::isAudio);
  // A track that cannot be loaded is not asked for again every frame.
  if (want == missing_music_) want.clear();
  engine::AudioSystem& audio = engine::AudioSystem::Get();
  if (want == audio.musicClip()) return;
  if (want.empty()) {
    audio.StopMusic();
  } else if (!audio.PlayMusic(want)) {
    missing_music_ = want;
    audio.StopMusic();
  }
}

void MediaManager::OnDestroy() {
  // A second instance that took over keeps its pointer and its music.
  if (intance != this) return;
  intance = nullptr;
  engine::AudioSystem::Get().StopMusic();
}

void MediaManager::PlayAudio(const std::string& audio_name) {
  if (!PlayerDataManager::isAudio || audio_list.empty()) return;
  const std::string* clip = audio_dict.TryGet(audio_name);
  if (clip == nullptr) return;
  engine::AudioSystem::Get().Play(audio_list[index], *clip);
  index += 1;
  if (index >= static_cast<int32_t>(audio_list.size())) index = 0;
}

void MediaManager::OnVibrate(int time) {
  if (PlayerDataManager::isVibrate && atools) atools->Shake(time);
}
