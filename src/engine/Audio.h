#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace engine {

// The game's fixed audio players, each on its own reserved SDL2_mixer channel (player i is
// channel i), and one looping music track on the reserved channel after them. A process singleton: the audio device belongs to the process, not to a world.
// Until Open, or headless, or when no device opens, it runs the null backend, which plays
// nothing, keeps a record of every play and counts a clip as playing for its WAV length of
// real (unscaled) game time.
class AudioSystem {
 public:
  struct PlayRecord {
    int player;
    std::string clip;
    int channel;
    bool loop;
    bool muted;
  };

  static AudioSystem& Get();

  // Opens the device (unless headless) with one reserved channel per player. True when a real
  // device is playing; false means the null backend.
  bool Open(int players = 5, bool headless = false);
  // Stops everything, frees the clips and closes the device; back to a null backend.
  void Close();
  const char* backendName() const { return mixer_ ? "sdl2_mixer" : "null"; }
  int playerCount() const { return static_cast<int>(players_.size()); }

  // Plays a clip ("audio/gold") on a player; a sound already playing there is halted and
  // replaced. False (and an error line) for a bad player or a clip that cannot be loaded.
  bool Play(int player, std::string_view clip, bool loop = false);
  void Stop(int player);
  void StopAll();
  bool IsPlaying(int player) const;
  // The clip last played on a player ("" when none).
  const std::string& ClipOf(int player) const;
  int ChannelOf(int player) const { return player; }

  // Loops a clip ("music/home") on the music channel, which no player uses; the same clip
  // again keeps playing where it is. False (and an error line) when it cannot be loaded.
  bool PlayMusic(std::string_view clip);
  void StopMusic();
  // The music clip playing ("" when none).
  const std::string& musicClip() const { return music_clip_; }
  int musicChannel() const { return playerCount(); }

  // Volumes from 0 to 1, kept across Open and Close: the music's, and the players' (effects).
  void SetMusicVolume(float v);
  void SetEffectsVolume(float v);
  float musicVolume() const { return music_volume_; }
  float effectsVolume() const { return effects_volume_; }
  static constexpr float kDefaultMusicVolume = 0.6f;

  // Muted players and music keep playing, silently.
  void SetMuted(bool on);
  bool muted() const { return muted_; }
  // Focus loss: everything holds its place until ResumeAll.
  void PauseAll();
  void ResumeAll();
  bool paused() const { return paused_; }

  // Seconds of a clip; 0 when it cannot be loaded.
  float ClipLength(std::string_view clip);
  // Reads and decodes a clip now, at the device's format, so its first play costs nothing: a
  // loading screen calls it for every sound. False when it cannot be loaded.
  bool Preload(std::string_view clip) { return LoadClip(clip) != nullptr; }
  // Clip files read and decoded since the process started (each clip once, until Close).
  int64_t decodeCount() const { return decodes_; }

  // The most recent plays, oldest first (tests read it; a long run keeps only the last few).
  const std::deque<PlayRecord>& Played() const { return played_; }
  static constexpr size_t kPlayedKept = 256;
  void ClearPlayed() { played_.clear(); }

 private:
  struct Clip {
    Mix_Chunk* chunk = nullptr;  // null backend: none
    float length = 0;
  };
  struct Player {
    std::string clip;
    double ends_at = 0;  // null backend, unscaled game time; < 0 loops
    bool active = false;
  };

  AudioSystem();
  ~AudioSystem();
  const Clip* LoadClip(std::string_view clip);
  void FreeClips();
  void SetPlayerCount(int players);
  bool ValidPlayer(int player, const char* what) const;
  void ApplyVolumes();

  bool mixer_ = false;
  bool started_audio_subsystem_ = false;
  bool muted_ = false;
  bool paused_ = false;
  double paused_at_ = 0;
  float music_volume_ = kDefaultMusicVolume;
  float effects_volume_ = 1.f;
  std::string music_clip_;
  std::vector<Player> players_;
  std::map<std::string, Clip, std::less<>> clips_;
  std::set<std::string, std::less<>> missing_;
  std::deque<PlayRecord> played_;
  int64_t decodes_ = 0;
};

}  // namespace engine
