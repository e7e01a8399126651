/*
 * Turns key presses into volume steps once a frame and tells the player the result. A hook on the
 * world's AFTER_UPDATE phase calls Tick, which reads the keys, sets the new level in the shared
 * AudioSystem and passes the text to Say. Restore needs no instance, so saved levels can be
 * applied before a world exists.
 */
#include "desktop/DesktopVolume.h"

#include <SDL.h>

#include <cmath>
#include <string>

#include "data/ExtraWords.h"
#include "data/GameLanguage.h"
#include "desktop/WindowPlacement.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "platform/Toast.h"

namespace {

using engine::Input;

// -1, 0 or +1 for the pair of keys pressed this frame.
int Step(std::initializer_list<int> down, std::initializer_list<int> up) {
  // Opposite keys in one frame cancel out, and both minus keys together still count as one step.
  int step = 0;
  for (int k : down)
    if (Input::GetKeyDown(k)) step -= 1;
  for (int k : up)
    if (Input::GetKeyDown(k)) step += 1;
  return step < 0 ? -1 : step > 0 ? 1 : 0;
}

// In whole steps, so ten presses down always reach silence exactly.
float Stepped(float volume, int step) {
  // For example 0.7 stepped down is round(7 - 1) * 0.1 = 0.6, so float error does not build up.
  return std::round(volume / DesktopVolume::kStep + float(step)) * DesktopVolume::kStep;
}

std::string Percent(float volume) { return std::to_string(static_cast<int>(std::lround(volume * 100))); }

}  // namespace

DesktopVolume::DesktopVolume(engine::World& world) : world_(world) {
  hook_ = world_.AddHook(engine::World::Phase::AFTER_UPDATE, [this](engine::World&) { Tick(); });
}

// The hook's callback holds this object's pointer, so it must not outlive the object.
DesktopVolume::~DesktopVolume() { world_.RemoveHook(hook_); }

void DesktopVolume::Restore(const engine::WindowPlacement& saved) {
  engine::AudioSystem& audio = engine::AudioSystem::Get();
  if (saved.music_volume) audio.SetMusicVolume(*saved.music_volume);
  if (saved.effects_volume) audio.SetEffectsVolume(*saved.effects_volume);
}

void DesktopVolume::Tick() {
  engine::AudioSystem& audio = engine::AudioSystem::Get();
  if (const int m = Step({SDLK_LEFTBRACKET}, {SDLK_RIGHTBRACKET})) {
    audio.SetMusicVolume(Stepped(audio.musicVolume(), m));
    // Read back after setting, so the toast shows the level the audio layer holds.
    Say(GameLanguage::Format(MUSIC_VOLUME, {Percent(audio.musicVolume())}));
  }
  if (const int e = Step({SDLK_MINUS, SDLK_KP_MINUS}, {SDLK_EQUALS, SDLK_KP_PLUS})) {
    audio.SetEffectsVolume(Stepped(audio.effectsVolume(), e));
    Say(GameLanguage::Format(EFFECTS_VOLUME, {Percent(audio.effectsVolume())}));
  }
}

void DesktopVolume::Say(const std::string& text) {
  if (toast_) engine::Node::Destroy(toast_.get());
  Toast* t = Toast::Show(text);
  toast_ = t ? t->node() : nullptr;
}
