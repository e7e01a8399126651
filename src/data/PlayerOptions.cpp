/*
 * Keeps the player's language and accessibility choices in static fields and stores each change
 * under its key. Load fills the fields first and then applies them to the tweens and the game
 * language. The changing methods update one field, save it and apply it where something outside
 * must know.
 */
#include "data/PlayerOptions.h"

#include <charconv>
#include <cstring>
#include <string>

#include "engine/Tween.h"

namespace {

constexpr const char* kLanguage = "lang";
constexpr const char* kReduceMotion = "rmotion";
constexpr const char* kColourSafe = "cbsafe";
constexpr const char* kLargeText = "bigtext";

// The saved number of a key, none when it is absent or not a number (read without storing).
std::optional<int> SavedInt(const char* key) {
  const auto text = Pebblekit::ArchivingBase::GetStringData(key);
  if (!text) return std::nullopt;
  int value = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  // from_chars stops at the first odd character, so "1x" gives 1 with ptr short of end and is
  // refused here.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A saved 1 alone means on; 0, 2 or an absent key all read as off.
bool SavedSwitch(const char* key) { return SavedInt(key).value_or(0) == 1; }

void Flip(bool& value, const char* key) {
  value = !value;
  Pebblekit::ArchivingBase::SaveData(key, value ? 1 : 0);
}

}  // namespace

void PlayerOptions::Load() {
  const auto saved = SavedInt(kLanguage);
  // Any number but ch becomes en, so a stray value never reaches the enum.
  language = saved && *saved == GameLanguage::ch ? GameLanguage::ch : GameLanguage::en;
  reduceMotion = SavedSwitch(kReduceMotion);
  colourSafe = SavedSwitch(kColourSafe);
  largeText = SavedSwitch(kLargeText);
  engine::Tween::SetCalm(reduceMotion);
  // A launch language equal to the loaded one is not written, so an absent key stays absent.
  if (launch_language && *launch_language != language) SetLanguage(*launch_language);
  else if (language != GameLanguage::current) GameLanguage::ChangeLanguage(language);
}

void PlayerOptions::SetLanguage(GameLanguage::Language value) {
  language = value;
  SaveData(kLanguage, static_cast<int>(value));
  GameLanguage::ChangeLanguage(value);
}

void PlayerOptions::ChangeReduceMotion() {
  Flip(reduceMotion, kReduceMotion);
  engine::Tween::SetCalm(reduceMotion);
}
void PlayerOptions::ChangeColourSafe() { Flip(colourSafe, kColourSafe); }
void PlayerOptions::ChangeLargeText() { Flip(largeText, kLargeText); }

std::optional<GameLanguage::Language> PlayerOptions::ParseLanguage(const char* code) {
  if (std::strcmp(code, "en") == 0) return GameLanguage::en;
  if (std::strcmp(code, "zh") == 0) return GameLanguage::ch;
  return std::nullopt;
}
