/*
 * Plays effects on numbered players and one looping music track, through SDL_mixer when a device
 * opens and otherwise on a null backend that only keeps time. Open picks the backend and records
 * it in mixer_, on which the other methods branch. LoadClip keeps decoded clips, and the names
 * that failed, until Close. Volume, mute and pause are held as state here, so they can be applied
 * to a device opened later or to a sound started during a pause.
 */
#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/FrameProfile.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace engine {
namespace {

constexpr int kDefaultPlayers = 5;
// Channels beyond the players, free for anything that is not a player.
constexpr int kSpareChannels = 8;

// 16-bit stereo has frames of 4 bytes, so 176,400 bytes at 44,100 Hz last 1 second. A format with
// no frame size or rate gives 0 instead of a division by zero.
float LengthOf(Uint32 bytes, int freq, SDL_AudioFormat format, int channels) {
  const int frame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  return frame > 0 && freq > 0 ? static_cast<float>(bytes) / static_cast<float>(frame) / static_cast<float>(freq) : 0.f;
}

}  // namespace

AudioSystem& AudioSystem::Get() {
  static AudioSystem system;
  return system;
}

AudioSystem::AudioSystem() { SetPlayerCount(kDefaultPlayers); }

AudioSystem::~AudioSystem() {
  // The device may already be gone at process exit; only the null backend is left to free.
  if (!mixer_) FreeClips();
}

void AudioSystem::SetPlayerCount(int players) {
  players_.assign(static_cast<size_t>(players < 0 ? 0 : players), Player{});
}

// False means the null backend is in use, not that the system is unusable: clips still load and
// players still report when they end.
bool AudioSystem::Open(int players, bool headless) {
  Close();
  SetPlayerCount(players);
  if (headless) {
    Log::Info("audio: headless, null backend");
    return false;
  }
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Info("audio: no audio subsystem ({}), null backend", SDL_GetError());
      return false;
    }
    // Remembered so that Close shuts the subsystem down only when it was started here and not by
    // the App.
    started_audio_subsystem_ = true;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Info("audio: cannot open the device ({}), null backend", Mix_GetError());
    if (started_audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_audio_subsystem_ = false;
    return false;
  }
  // With 5 players this makes 14 channels, of which the first 6 are reserved.
  Mix_AllocateChannels(players + 1 + kSpareChannels);
  // Reserved channels are never picked for "any free channel": they belong to the players
  // and the music.
  Mix_ReserveChannels(players + 1);
  mixer_ = true;
  // Volumes and mute set while no mixer was open changed only the stored values, so they reach the
  // channels now.
  ApplyVolumes();
  Log::Info("audio: {} players on SDL2_mixer ({})", players, SDL_GetCurrentAudioDriver());
  return true;
}

// Channels are halted before their chunks are freed, and chunks are freed before the mixer closes.
// Volumes and mute are left alone and apply again at the next Open.
void AudioSystem::Close() {
  if (mixer_) Mix_HaltChannel(-1);
  FreeClips();
  if (mixer_) {
    Mix_CloseAudio();
    mixer_ = false;
  }
  if (started_audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  started_audio_subsystem_ = false;
  paused_ = false;
  played_.clear();
  // A name left here would make PlayMusic take the same track for already playing after a reopen.
  music_clip_.clear();
  SetPlayerCount(kDefaultPlayers);
}

void AudioSystem::FreeClips() {
  for (auto& [path, clip] : clips_)
    if (clip.chunk) Mix_FreeChunk(clip.chunk);
  clips_.clear();
  missing_.clear();
}

const AudioSystem::Clip* AudioSystem::LoadClip(std::string_view clip) {
  if (auto it = clips_.find(clip); it != clips_.end()) return &it->second;
  // A clip that failed once is neither searched for nor logged again until FreeClips empties the
  // set.
  if (missing_.count(clip)) return nullptr;
  FrameProfile::Scope timing(FrameProfile::AUDIO_LOAD, clip);
  auto fail = [&](const std::string& why) -> const Clip* {
    Log::Error("audio clip {}: {}", clip, why);
    missing_.emplace(clip);
    return nullptr;
  };
  // "dig" is looked up as "dig.wav" first and then as "dig", so names work with or without the
  // extension.
  auto file = Resources::FindFile(std::string(clip) + ".wav");
  if (!file) file = Resources::FindFile(clip);
  if (!file) return fail("no such file");
  ++decodes_;
  Clip c;
  if (mixer_) {
    c.chunk = Mix_LoadWAV(file->c_str());
    if (!c.chunk) return fail(file->string() + ": " + Mix_GetError());
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // Mix_LoadWAV converts to the device's format, so the length is worked out from that and not
    // from the file's own.
    Mix_QuerySpec(&freq, &format, &channels);
    c.length = LengthOf(c.chunk->alen, freq, format, channels);
  } else {
    SDL_AudioSpec format;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file->c_str(), &format, &buf, &len)) return fail(file->string() + ": " + SDL_GetError());
    c.length = LengthOf(len, format.freq, format.format, format.channels);
    SDL_FreeWAV(buf);
  }
  return &clips_.emplace(std::string(clip), c).first->second;
}

float AudioSystem::ClipLength(std::string_view clip) {
  const Clip* c = LoadClip(clip);
  return c ? c->length : 0.f;
}

bool AudioSystem::ValidPlayer(int player, const char* what) const {
  if (player >= 0 && player < playerCount()) return true;
  Log::Error("audio: {} on player {}, there are {}", what, player, playerCount());
  return false;
}

// The clip is loaded before the channel is halted, so an unknown clip leaves the player's current
// sound running.
bool AudioSystem::Play(int player, std::string_view clip, bool loop) {
  if (!ValidPlayer(player, "play")) return false;
  const Clip* c = LoadClip(clip);
  if (!c) return false;
  Player& p = players_[player];
  if (mixer_) {
    Mix_HaltChannel(player);
    if (Mix_PlayChannel(player, c->chunk, loop ? -1 : 0) < 0) {
      Log::Error("audio clip {}: {}", clip, Mix_GetError());
      return false;
    }
    if (paused_) Mix_Pause(player);
  } else {
    // Paused at 10 s, a 2 s clip started at 13 s gets an end of 12; resuming at 15 s adds 5,
    // giving 17, so it still plays its full length. An end of -1 marks a loop.
    const double now = paused_ ? paused_at_ : Time::unscaledTime();
    p.ends_at = loop ? -1 : now + c->length;
  }
  p.clip = std::string(clip);
  p.active = true;
  if (played_.size() >= kPlayedKept) played_.pop_front();
  played_.push_back({player, p.clip, ChannelOf(player), loop, muted_});
  return true;
}

void AudioSystem::Stop(int player) {
  if (!ValidPlayer(player, "stop")) return;
  if (mixer_) Mix_HaltChannel(player);
  players_[player].active = false;
}

void AudioSystem::StopAll() {
  for (int i = 0; i < playerCount(); ++i) Stop(i);
}

// A paused sound still counts as playing: Mix_Playing ignores pauses, and the null backend
// compares with the moment of the pause.
bool AudioSystem::IsPlaying(int player) const {
  if (player < 0 || player >= playerCount()) return false;
  const Player& p = players_[player];
  if (!p.active) return false;
  if (mixer_) return Mix_Playing(player) != 0;
  if (p.ends_at < 0) return true;
  const double now = paused_ ? paused_at_ : Time::unscaledTime();
  return now < p.ends_at;
}

const std::string& AudioSystem::ClipOf(int player) const {
  static const std::string none;
  return player >= 0 && player < playerCount() ? players_[player].clip : none;
}

// Asking for the current track returns true without restarting it, and a clip that cannot be
// loaded leaves the old track playing.
bool AudioSystem::PlayMusic(std::string_view clip) {
  if (clip == music_clip_) return true;
  const Clip* c = LoadClip(clip);
  if (!c) return false;
  if (mixer_) {
    Mix_HaltChannel(musicChannel());
    if (Mix_PlayChannel(musicChannel(), c->chunk, -1) < 0) {
      Log::Error("audio clip {}: {}", clip, Mix_GetError());
      return false;
    }
    if (paused_) Mix_Pause(musicChannel());
  }
  music_clip_ = std::string(clip);
  return true;
}

void AudioSystem::StopMusic() {
  if (mixer_) Mix_HaltChannel(musicChannel());
  music_clip_.clear();
}

void AudioSystem::SetMusicVolume(float v) {
  music_volume_ = std::clamp(v, 0.f, 1.f);
  ApplyVolumes();
}

void AudioSystem::SetEffectsVolume(float v) {
  effects_volume_ = std::clamp(v, 0.f, 1.f);
  ApplyVolumes();
}

void AudioSystem::ApplyVolumes() {
  if (!mixer_) return;
  // Half volume becomes 64 of SDL_mixer's 128. Muting sends 0 but keeps the stored volumes, so
  // unmuting brings them back.
  auto level = [this](float v) { return muted_ ? 0 : static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); };
  for (int i = 0; i < playerCount(); ++i) Mix_Volume(i, level(effects_volume_));
  Mix_Volume(musicChannel(), level(music_volume_));
}

void AudioSystem::SetMuted(bool on) {
  muted_ = on;
  ApplyVolumes();
}

void AudioSystem::PauseAll() {
  // A second pause must not move paused_at_, or the time already held would be lost on resume.
  if (paused_) return;
  paused_ = true;
  paused_at_ = Time::unscaledTime();
  if (mixer_) Mix_Pause(-1);
}

void AudioSystem::ResumeAll() {
  if (!paused_) return;
  paused_ = false;
  if (mixer_) {
    Mix_Resume(-1);
    return;
  }
  // The null backend's sounds pick up where they stopped.
  const double held = Time::unscaledTime() - paused_at_;
  // Loops have no end to move. A sound that ended before the pause stays ended, because its end
  // and the clock shift by the same amount.
  for (Player& p : players_)
    if (p.active && p.ends_at >= 0) p.ends_at += held;
}

}  // namespace engine
