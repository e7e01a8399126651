#pragma once

#include <cstdint>
#include <string>

#include "framework/Map.h"

// The word map: texts of the word table by id, in the chosen language.
class GameLanguage {
 public:
  enum Language { ch = 0, en = 1 };

  static inline Pebblekit::Map<int32_t, std::string> words;

  // Rebuilds the map from the word table's column of that language; another value leaves it empty.
  static void SetLanguage(Language language);
  // The text of a word id, "????" when there is none.
  static std::string GetWords(int32_t key);
};
