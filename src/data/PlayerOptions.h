#pragma once

#include <cstdint>
#include <optional>

#include "data/GameLanguage.h"
#include "framework/ArchivingBase.h"

// The player's choices beyond sound and vibration: the language and the accessibility
// switches. Each lives under its own key, written at once like the rest of the profile; a
// key that was never chosen stays absent, so a profile that never touched them is unchanged.
class PlayerOptions : public Pebblekit::ArchivingBase {
 public:
  static inline GameLanguage::Language language = GameLanguage::en;
  static inline bool reduceMotion = false;
  static inline bool colourSafe = false;
  static inline bool largeText = false;

  // A language asked for on the command line; Load takes it over the saved one and saves it.
  static inline std::optional<GameLanguage::Language> launch_language;

  // Reads the saved choices (absent or unreadable keys give the defaults, and store nothing).
  static void Load();
  // Saves the language and shows every text in it at once.
  static void SetLanguage(GameLanguage::Language value);
  static void ChangeReduceMotion();
  static void ChangeColourSafe();
  static void ChangeLargeText();
  // "en" or "zh" to a language; none for anything else.
  static std::optional<GameLanguage::Language> ParseLanguage(const char* code);
};
